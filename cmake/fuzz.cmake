# The fuzz configuration: the host build compiled by clang with libFuzzer's
# coverage hooks, AddressSanitizer and UndefinedBehaviorSanitizer (every
# report is fatal).  Used as a toolchain file: the Makefile's `fuzz` target
# builds only the programs of fuzz/ (target `fuzzers`).  libFuzzer itself
# comes with clang's runtime libraries (Debian: libclang-rt-14-dev).
find_program(Q7_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(Q7_CLANG NAMES clang clang-14 REQUIRED)
set(CMAKE_CXX_COMPILER ${Q7_CLANGXX})
set(CMAKE_ASM_COMPILER ${Q7_CLANG})
set(Q7_FUZZ ON CACHE BOOL "build the libFuzzer programs of fuzz/")
set(CMAKE_CXX_FLAGS_INIT "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fsanitize=address,undefined")
