# Benchmark drivers, built with the host tools; `make bench` runs them.
add_executable(q7bench ${CMAKE_SOURCE_DIR}/bench/szdd_bench.cpp)
target_link_libraries(q7bench PRIVATE q7programs ${MSPACK})
add_dependencies(q7bench pakr)
