// q7pc-test: q7pc with the test programs of this directory added (INPUTS,
// inputs.h; MCBWALK, mcbwalk.h) and GFXSCENE (the graphics layer's scene of
// the DOSBox plane comparison, tests/dosbox/gfxscene), for the tests that
// run q7pc in a terminal or a window, or compare host code with x86 code.
#include "rt/start.h"
#include "sim/machine.h"
#include "tests/dosbox/gfxscene/scene.h"
#include "tests/q7pc_programs/inputs.h"
#include "tests/q7pc_programs/mcbwalk.h"
#include "tools/q7pc/run.h"

namespace {
void run_inputs() { rt::start(inputs_main); }
void run_gfxscene() { rt::start(gfxscene::gfxscene_main); }
}  // namespace

int main(int argc, char** argv) {
    return q7pc::run(argc, argv, [](sim::Machine& m) {
        m.register_program("INPUTS", run_inputs);
        m.register_program("GFXSCENE", run_gfxscene);
        m.register_program("MCBWALK", mcbwalk_main, true);
    });
}
