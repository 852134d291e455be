// The suite's five programs and COMMAND.COM registered with a simulated PC
// under their DOS names, each entered through the runtime's start-up.
#include "tools/q7pc/programs.h"

#include "hztune/app/hztune.h"
#include "install/install.h"
#include "rt/start.h"
#include "sim/machine.h"
#include "sim/shell/shell.h"
#include "sleepon/sleepon.h"
#include "unpakr/unpakr.h"
#include "vmsel/vmsel.h"

namespace {
void run_unpakr() { rt::start(unpakr_main); }
void run_hztune() { rt::start(hztune::hztune_main); }
void run_vmsel() { rt::start(vmsel_main); }
void run_install() { rt::start(install_main); }
void run_sleepon() { rt::start(sleepon::sleepon_main); }
}  // namespace

void register_programs(sim::Machine& machine) {
    machine.register_program("UNPAKR", run_unpakr);
    machine.register_program("HZTUNE", run_hztune);
    machine.register_program("VMSEL", run_vmsel);
    machine.register_program("INSTALL", run_install);
    machine.register_program("SLEEPON", run_sleepon);
    sim::register_command_com(machine);
}
