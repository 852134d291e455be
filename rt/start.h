// Program start: the argument vector from the PSP and the environment.
//
// Defined in start.cpp.
#pragma once

#include <stdint.h>

namespace rt {

// Builds argc/argv from the running program's PSP command tail (arguments
// separated by blanks and tabs, double quotes group blanks into one) and its
// full path behind the environment (argv[0]); runs `main` and exits with
// its result.
[[noreturn]] void start(int (*main)(int argc, char** argv));

// Counts the runs of programs in this process: start() adds one before
// main.  What a run takes from a pool is marked with its number, so that a
// run that DOS ended halfway leaves nothing taken to the next.
extern uint16_t run_number;

// Splits a command tail into `argv` (after argv[0]) using `buf` for the text.
// Returns argc.  Exposed for tests.
int split_tail(const char* tail, char* buf, int buf_size, char** argv, int max_args);

}  // namespace rt
