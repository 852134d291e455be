# Thin driver over CMake: the host build (simulated PC, tests, tools) and the
# DOS cross build (real MZ executables).
ROOT    := $(abspath .)
BUILD   := $(ROOT)/build
JOBS    ?= $(shell nproc)

.PHONY: all deps host dos disk run test test-host test-dos clean

all: host dos disk

deps:
	@bash scripts/install-deps.sh

host: deps
	@cmake -S . -B $(BUILD)/cmake-host -DQ7_OUT_DIR=$(BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/cmake-host -j$(JOBS)

dos: deps
	@cmake -S . -B $(BUILD)/cmake-dos -DQ7_DOS=ON -DQ7_OUT_DIR=$(BUILD)/dos \
	    -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/dos-i386.cmake >/dev/null
	@cmake --build $(BUILD)/cmake-dos -j$(JOBS)

# The disk tree as far as it is built: the DOS programs at the root.
disk: dos
	@bash scripts/make-disk.sh $(BUILD)

run: all
	@mkdir -p $(BUILD)/run/c
	@$(BUILD)/host/q7pc --drive A=$(BUILD)/disk --drive C=$(BUILD)/run/c

test: all test-host test-dos

test-host: host
	@cd $(BUILD)/cmake-host && ctest --output-on-failure -j$(JOBS)

test-dos: dos
	@bash tests/dosbox/run-all.sh $(BUILD)

clean:
	rm -rf $(BUILD)
