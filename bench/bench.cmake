# Benchmark drivers, built with the host tools; `make bench` runs them.
