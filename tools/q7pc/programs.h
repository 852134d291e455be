// The suite's programs, registered with a simulated PC under their DOS names
// (tools/q7pc/programs.cpp; a library of its own, linked by q7pc and the tests).
#pragma once

namespace sim { class Machine; }

void register_programs(sim::Machine& machine);
