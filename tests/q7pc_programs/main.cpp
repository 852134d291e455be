// q7pc-test: q7pc with the test programs of this directory added (INPUTS,
// inputs.h), for the tests that run q7pc in a terminal or a window.
#include "rt/start.h"
#include "sim/machine.h"
#include "tests/q7pc_programs/inputs.h"
#include "tools/q7pc/run.h"

namespace {
void run_inputs() { rt::start(inputs_main); }
}  // namespace

int main(int argc, char** argv) {
    return q7pc::run(argc, argv, [](sim::Machine& m) { m.register_program("INPUTS", run_inputs); });
}
