# Benchmark drivers, built with the host tools; `make bench` runs them.
add_executable(q7bench ${CMAKE_SOURCE_DIR}/bench/szdd_bench.cpp)
target_link_libraries(q7bench PRIVATE q7programs ${MSPACK})
add_dependencies(q7bench pakr)
# The graphics layer's display memory and port traffic per primitive.
add_executable(q7gfxbench ${CMAKE_SOURCE_DIR}/bench/gfx_bench.cpp)
target_link_libraries(q7gfxbench PRIVATE q7gfx)
# HZTUNE's EDID read against each kind of monitor, in port accesses.
add_executable(q7ddcbench ${CMAKE_SOURCE_DIR}/bench/ddc_bench.cpp)
target_link_libraries(q7ddcbench PRIVATE q7programs)
