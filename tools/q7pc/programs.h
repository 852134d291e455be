// The suite's programs, registered with a simulated PC under their DOS names.
#pragma once

namespace sim { class Machine; }

void register_programs(sim::Machine& machine);
