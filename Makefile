# Thin driver over CMake: the host build (simulated PC, tests, tools) and the
# DOS cross build (real MZ executables).
ROOT    := $(abspath .)
BUILD   := $(ROOT)/build
JOBS    ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps host dos disk screens run test test-host test-asan test-dos fuzz bench clean

all: host dos disk screens

deps:
	@bash scripts/install-deps.sh

host: deps
	@cmake -S . -B $(BUILD)/cmake-host -DQ7_OUT_DIR=$(BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/cmake-host -j$(JOBS)

dos: deps
	@cmake -S . -B $(BUILD)/cmake-dos -DQ7_DOS=ON -DQ7_OUT_DIR=$(BUILD)/dos \
	    -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/dos-i386.cmake >/dev/null
	@cmake --build $(BUILD)/cmake-dos -j$(JOBS)

# The "Utilities & Drivers" disk (disk/layout.txt) as the tree build/disk/
# and the floppy image build/disk.img; pakr of the host build compresses it.
disk: dos host
	@bash scripts/make-disk.sh $(BUILD)

# HZTUNE's menus as PNG pictures in build/screens (the README's walk
# through them shows docs/hztune/, copies of these).
screens: host disk
	@bash scripts/hztune-screens.sh $(BUILD) >/dev/null

# The build's output goes to build/run.log (shown when the build fails);
# one line says what starts.  C: gets an AUTOEXEC.BAT that sets PATH.
run:
	@mkdir -p $(BUILD)/run/c
	@$(MAKE) all >$(BUILD)/run.log 2>&1 || { cat $(BUILD)/run.log; echo "make run: the build failed (build/run.log)" >&2; exit 1; }
	@bash scripts/run-setup.sh $(BUILD)/run/c
	@echo "Starting q7pc (the simulated PC): A: on build/disk, C: on build/run/c"
	@$(BUILD)/host/q7pc --drive A=$(BUILD)/disk --drive C=$(BUILD)/run/c || true

test: all test-host test-asan test-dos

test-host: host
	@cd $(BUILD)/cmake-host && ctest --output-on-failure -j$(JOBS)

# The host build again with AddressSanitizer and UndefinedBehaviorSanitizer
# (no recovery: the first report fails the test), outputs in build/asan/.
test-asan: deps
	@cmake -S . -B $(BUILD)/cmake-asan -DQ7_OUT_DIR=$(BUILD)/asan -DQ7_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/cmake-asan -j$(JOBS)
	@cd $(BUILD)/cmake-asan && ctest --output-on-failure -j$(JOBS)

# libFuzzer targets (fuzz/), built by clang with ASan and UBSan, each run for
# FUZZ_SECONDS on a fresh seed corpus; any crash, hang or report fails.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B $(BUILD)/cmake-fuzz -DQ7_OUT_DIR=$(BUILD)/fuzz \
	    -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/fuzz.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/cmake-fuzz -j$(JOBS) --target fuzzers
	@bash fuzz/run.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

test-dos: dos
	@bash tests/dosbox/run-all.sh $(BUILD)

# SZDD expansion and compression side by side with libmspack and Debian's tools;
# UNPAKR.EXE and HZTUNE.EXE on the simulated PC's CPU (bench/x86.sh).
bench: host disk
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
