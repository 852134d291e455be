# Host build: the program code linked against the simulated PC.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${Q7_OUT_DIR})
option(Q7_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(Q7_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The sanitizers' instrumentation leads GCC 12 to -Wmaybe-uninitialized
  # inside libstdc++'s std::regex (the tests' use of it), of temporaries it
  # does initialise; the plain host build still checks the project's code.
  add_compile_options(-Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
include_directories(${CMAKE_SOURCE_DIR})

# The simulated PC (sim/) and, over it, the host backend of the machine
# interface (pc/sim/); sim/ uses nothing of pc/sim/ or of the programs.
file(GLOB SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*.cpp ${CMAKE_SOURCE_DIR}/sim/*/*.cpp)
add_library(q7sim STATIC ${SIM_SOURCES})
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
# The CPU that runs programs' x86 code: Debian's libunicorn-dev.
find_package(PkgConfig REQUIRED)
pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET unicorn)
target_link_libraries(q7sim PUBLIC ZLIB::ZLIB PNG::PNG PkgConfig::UNICORN)
file(GLOB PC_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/pc/sim/*.cpp)
add_library(q7pcsim STATIC ${PC_SIM_SOURCES})
target_link_libraries(q7pcsim PUBLIC q7sim)

add_library(q7rt STATIC ${RT_SOURCES})
target_link_libraries(q7rt PUBLIC q7pcsim)

add_library(q7expand STATIC ${EXPAND_SOURCES})
target_link_libraries(q7expand PUBLIC q7rt)

add_library(q7unpakr STATIC ${UNPAKR_SOURCES})
target_link_libraries(q7unpakr PUBLIC q7expand)

add_library(q7gfx STATIC ${GFX_SOURCES})
target_link_libraries(q7gfx PUBLIC q7rt)

add_library(q7hztune STATIC ${HZTUNE_SOURCES})
target_link_libraries(q7hztune PUBLIC q7gfx)

add_library(q7vmsel STATIC ${VMSEL_SOURCES})
target_link_libraries(q7vmsel PUBLIC q7rt)

add_library(q7install STATIC ${INSTALL_SOURCES})
target_link_libraries(q7install PUBLIC q7expand)

add_library(q7sleepon STATIC ${SLEEPON_SOURCES})
target_link_libraries(q7sleepon PUBLIC q7rt)
target_compile_definitions(q7sleepon PRIVATE Q7_SLEEPON_ADAPTER_ID=${Q7_SLEEPON_ID_BYTES} Q7_SLEEPON_SIGNATURE=${Q7_SLEEPON_SIGNATURE_DEF})

# Every program of the suite, registered with the simulated PC by name,
# and what of q7pc the tests run too: its vocabularies (the options, the
# words of --adapter and --monitor with --monitor's files, the machine
# commands with the Q7DDC check) and the help made from them.
set(Q7PROGRAMS_SOURCES ${CMAKE_SOURCE_DIR}/tools/q7pc/programs.cpp ${CMAKE_SOURCE_DIR}/tools/q7pc/q7ddc.cpp
                       ${CMAKE_SOURCE_DIR}/tools/q7pc/monitor_option.cpp ${CMAKE_SOURCE_DIR}/tools/q7pc/options.cpp
                       ${CMAKE_SOURCE_DIR}/tools/q7pc/commands.cpp ${CMAKE_SOURCE_DIR}/tools/q7pc/vocabulary.cpp)
add_library(q7programs STATIC ${Q7PROGRAMS_SOURCES})
target_link_libraries(q7programs PUBLIC q7unpakr q7hztune q7vmsel q7sleepon q7install)

# q7pc's front end as a library: q7pc itself, and q7pc-test (the same with
# the test programs of tests/q7pc_programs/ added), for the tests that run
# q7pc in a terminal or a window.
file(GLOB Q7PC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/q7pc/*.cpp)
list(REMOVE_ITEM Q7PC_SOURCES ${Q7PROGRAMS_SOURCES} ${CMAKE_SOURCE_DIR}/tools/q7pc/main.cpp)
add_library(q7front STATIC ${Q7PC_SOURCES})
# libedit: the prompt's line editing and history (tools/q7pc/prompt.cpp);
# SDL2: the window of graphics screens (tools/q7pc/window.cpp).
find_library(LIBEDIT edit REQUIRED)
find_package(SDL2 REQUIRED)
target_link_libraries(q7front PUBLIC q7programs ${LIBEDIT} SDL2::SDL2)
add_executable(q7pc ${CMAKE_SOURCE_DIR}/tools/q7pc/main.cpp)
target_link_libraries(q7pc PRIVATE q7front)
file(GLOB Q7PC_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/q7pc_programs/*.cpp)
add_executable(q7pc-test ${Q7PC_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/dosbox/gfxscene/scene.cpp)
target_link_libraries(q7pc-test PRIVATE q7front)

# The SZDD compressor: a library and the host command pakr.
add_library(q7pakr STATIC ${CMAKE_SOURCE_DIR}/tools/pakr/compress.cpp ${CMAKE_SOURCE_DIR}/tools/pakr/names.cpp
                         ${CMAKE_SOURCE_DIR}/tools/pakr/command.cpp)
add_executable(pakr ${CMAKE_SOURCE_DIR}/tools/pakr/main.cpp)
target_link_libraries(pakr PRIVATE q7pakr)
# libmspack: the reference SZDD decompressor for tests and benchmarks.
find_library(MSPACK mspack REQUIRED)
include(${CMAKE_SOURCE_DIR}/bench/bench.cmake)
include(${CMAKE_SOURCE_DIR}/tools/fonts/fonts.cmake)

enable_testing()
# The include rule of the simulated PC's rooms (sim/README.md).
add_test(NAME sim.rooms COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sim_rooms.sh ${CMAKE_SOURCE_DIR}/sim)
find_package(GTest REQUIRED)
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
add_executable(q7tests ${TEST_SOURCES})
target_link_libraries(q7tests PRIVATE q7programs GTest::gtest GTest::gtest_main)
target_link_libraries(q7tests PRIVATE q7pakr ${MSPACK})
# The terminal layer of q7pc, its piped input, its input on the mouse, its
# screen files and the window's key and screen mapping, tested on their
# own.
target_sources(q7tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/q7pc/terminal.cpp ${CMAKE_SOURCE_DIR}/tools/q7pc/piped.cpp
                               ${CMAKE_SOURCE_DIR}/tools/q7pc/mouse_input.cpp ${CMAKE_SOURCE_DIR}/tools/q7pc/window_map.cpp
                               ${CMAKE_SOURCE_DIR}/tools/q7pc/shots.cpp)
target_include_directories(q7tests PRIVATE ${SDL2_INCLUDE_DIRS})
# The graphics layer's scene of the DOSBox plane comparison: tested here,
# and run on the simulated PC by gfxscene for the DOSBox case.
target_sources(q7tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/dosbox/gfxscene/scene.cpp)
add_executable(gfxscene ${CMAKE_SOURCE_DIR}/tests/dosbox/gfxscene/host.cpp
                        ${CMAKE_SOURCE_DIR}/tests/dosbox/gfxscene/scene.cpp)
target_link_libraries(gfxscene PRIVATE q7gfx)
add_dependencies(q7tests pakr q7pc q7pc-test)
target_compile_definitions(q7tests PRIVATE Q7_SOURCE_DIR="${CMAKE_SOURCE_DIR}" Q7_OUT_DIR="${Q7_OUT_DIR}")
include(GoogleTest)
if(Q7_SANITIZE)
  # Unicorn's own leaks (tests/lsan-unicorn.supp) reach the tests and the
  # q7pc runs they start.
  gtest_discover_tests(q7tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-unicorn.supp")
else()
  gtest_discover_tests(q7tests DISCOVERY_TIMEOUT 60)
endif()
include(${CMAKE_SOURCE_DIR}/fuzz/fuzz.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/texts.cmake)
