# Thin driver over CMake: the host build (simulated PC, tests, tools) and the
# DOS cross build (real MZ executables).
ROOT    := $(abspath .)
BUILD   := $(ROOT)/build
NPROC   := $(shell nproc)
MAKEFLAGS += --no-print-directory

# How many jobs run at once.  `make -jN` hands make's jobserver to the two
# cmake builds (the recipes marked `+`), so at most N compilers run in all,
# and the test runners (ctest, the DOSBox cases) run N at a time, one runner
# after the other.  Without -j, each cmake build and each runner takes one
# job a core, one at a time.  make shows -jN to the recipes only (in
# MAKEFLAGS), so the shell reads it there.  JOBS=N on the command line
# sets the runners' count outright.
ifdef JOBS
RUN_JOBS := $(JOBS)
else
RUN_JOBS  = $$(n=$$(printf ' %s ' "$$MAKEFLAGS" | sed -n 's/.* -j\([0-9][0-9]*\) .*/\1/p'); echo $${n:-$(NPROC)})
endif
# cmake --build DIR [ARGS]: under make -j it takes its jobs from make's
# jobserver, otherwise one a core.
cmake_build = case " $$MAKEFLAGS " in *" -j"*) cmake --build $(1);; *) cmake --build $(1) -j$(NPROC);; esac

.PHONY: all deps host dos disk screens run test test-host test-asan test-dos fuzz bench clean

all: host dos disk screens

deps:
	@bash scripts/install-deps.sh

host: deps
	@cmake -S . -B $(BUILD)/cmake-host -DQ7_OUT_DIR=$(BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	+@$(call cmake_build,$(BUILD)/cmake-host)

dos: deps
	@cmake -S . -B $(BUILD)/cmake-dos -DQ7_DOS=ON -DQ7_OUT_DIR=$(BUILD)/dos \
	    -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/dos-i386.cmake >/dev/null
	+@$(call cmake_build,$(BUILD)/cmake-dos)

# The "Utilities & Drivers" disk (disk/layout.txt) as the tree build/disk/
# and the floppy image build/disk.img; pakr of the host build compresses it.
disk: dos host
	@bash scripts/make-disk.sh $(BUILD)

# HZTUNE's menus as PNG pictures in build/screens (the README's walk
# through them shows docs/hztune/, copies of these).
screens: host disk
	@bash scripts/hztune-screens.sh $(BUILD) >/dev/null

# The build's output goes to build/run.log (shown when the build fails);
# while something is built one line shows the stage and its percentage
# (scripts/run-build.sh), then one line says what starts.  C: gets an
# AUTOEXEC.BAT that sets PATH.
run:
	@mkdir -p $(BUILD)/run/c
	@bash scripts/run-build.sh $(BUILD)/run.log || { cat $(BUILD)/run.log; echo "make run: the build failed (build/run.log)" >&2; exit 1; }
	@bash scripts/run-setup.sh $(BUILD)/run/c
	@echo "Starting q7pc (the simulated PC): A: on build/disk, C: on build/run/c"
	@$(BUILD)/host/q7pc --drive A=$(BUILD)/disk --drive C=$(BUILD)/run/c || true

# Everything built first, then the host tests, the sanitizer build and its
# tests, and the DOSBox cases, one after the other.
HOST_TESTS = cd $(BUILD)/cmake-host && ctest --output-on-failure -j$(RUN_JOBS)
DOS_TESTS  = DOSBOX_JOBS=$(RUN_JOBS) bash tests/dosbox/run-all.sh $(BUILD)

test: all
	@$(HOST_TESTS)
	+@$(MAKE) test-asan
	@$(DOS_TESTS)

test-host: host
	@$(HOST_TESTS)

# The host build again with AddressSanitizer and UndefinedBehaviorSanitizer
# (no recovery: the first report fails the test), outputs in build/asan/.
test-asan: deps
	@cmake -S . -B $(BUILD)/cmake-asan -DQ7_OUT_DIR=$(BUILD)/asan -DQ7_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	+@$(call cmake_build,$(BUILD)/cmake-asan)
	@cd $(BUILD)/cmake-asan && ctest --output-on-failure -j$(RUN_JOBS)

# libFuzzer targets (fuzz/), built by clang with ASan and UBSan, each run for
# FUZZ_SECONDS on a fresh seed corpus; any crash, hang or report fails.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B $(BUILD)/cmake-fuzz -DQ7_OUT_DIR=$(BUILD)/fuzz \
	    -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/fuzz.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	+@$(call cmake_build,$(BUILD)/cmake-fuzz --target fuzzers)
	@bash fuzz/run.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# The cases run the DOS build, the disk (INSTALL from it) and the host's
# gfxscene (its planes beside DOSBox's).
test-dos: disk
	@$(DOS_TESTS)

# The graphics layer's and the DDC bus's traffic, the window's idle CPU time
# (under Xvfb), SZDD expansion and compression side by side with libmspack
# and Debian's tools; UNPAKR.EXE and HZTUNE.EXE on the simulated PC's CPU
# (bench/x86.sh).
bench: host disk
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
