// --stats FILE: one line per program run of the session.
#pragma once

#include <string>

namespace sim {
class Machine;
}

namespace q7pc {

// The lines of every program run so far, in the order they started:
//   NAME exit=CODE code=x86|host instructions=N ports=N ints=21h:N,10h:N
// The counts are the run's own, its children's runs not included; the
// interrupts are those the program called (host code's pc::intcall, x86
// code's INT n), by number in ascending order.
std::string stats_lines(const sim::Machine& machine);

// Writes them to `path` whole or not at all (a temporary file renamed);
// false with `error` set when it cannot.
bool write_stats(const sim::Machine& machine, const std::string& path, std::string& error);

}  // namespace q7pc
