#include "tools/q7pc/programs.h"

#include "sim/machine.h"

void register_programs(sim::Machine&) {}
