// gfxscene DIR: GFXSCENE run on the simulated PC (the Q7 adapter, C: on
// DIR), so that DIR/PLANES.BIN holds the planes the simulated VGA leaves and
// DIR/OUT.TXT what the program printed.  For the DOSBox test that compares
// them with DOSBox's.  Exit status: the program's, or 2 when the machine
// faults.
#include <cstdio>
#include <fstream>
#include <string>

#include "rt/start.h"
#include "sim/hardware/q7.h"
#include "sim/machine.h"
#include "tests/dosbox/gfxscene/scene.h"

namespace {
void run_scene() { rt::start(gfxscene::gfxscene_main); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gfxscene DIR\n");
        return 2;
    }
    try {
        sim::Machine m;
        m.attach_q7(sim::Q7Config::q7_2mb());
        m.mount('C', argv[1]);
        m.set_current_drive('C');
        m.register_program("GFXSCENE", run_scene);
        int rc = m.exec("GFXSCENE", " PLANES.BIN");
        std::ofstream(std::string(argv[1]) + "/OUT.TXT", std::ios::binary) << m.output();
        return rc;
    } catch (const sim::Fault& f) {
        std::fprintf(stderr, "gfxscene: %s\n", f.what());
        return 2;
    }
}
