# Fuzz targets (fuzz/targets/*.cpp, listed in fuzz/targets.def).  In every
# host configuration they form a library that the tests replay stored inputs
# through; with the fuzz toolchain (cmake/fuzz.cmake) each also becomes a
# libFuzzer program fuzz_NAME, and fuzz_seeds writes their seed corpora.
file(GLOB Q7_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/targets/*.cpp)
add_library(q7fuzz STATIC ${CMAKE_SOURCE_DIR}/fuzz/harness.cpp ${Q7_FUZZ_TARGET_SOURCES})
target_link_libraries(q7fuzz PUBLIC q7programs q7pakr)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/targets.def)

if(TARGET q7tests)
  target_link_libraries(q7tests PRIVATE q7fuzz)
endif()

if(Q7_FUZZ)
  file(STRINGS ${CMAKE_SOURCE_DIR}/fuzz/targets.def Q7_FUZZ_LINES REGEX "^Q7_FUZZ_TARGET\\(")
  add_custom_target(fuzzers)
  foreach(line ${Q7_FUZZ_LINES})
    string(REGEX REPLACE "^Q7_FUZZ_TARGET\\(([A-Za-z0-9_]+)\\).*" "\\1" name "${line}")
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/main.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE Q7_FUZZ_TARGET_NAME=${name})
    target_link_libraries(fuzz_${name} PRIVATE q7fuzz)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${name})
  endforeach()
  add_executable(fuzz_seeds ${CMAKE_SOURCE_DIR}/fuzz/seeds.cpp)
  target_link_libraries(fuzz_seeds PRIVATE q7fuzz)
  add_dependencies(fuzzers fuzz_seeds)
endif()
