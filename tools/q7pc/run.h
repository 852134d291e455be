// q7pc as a whole: the options, the machine they describe with the suite's
// programs (and any others a caller adds), the session, and what is done
// at the end.  main() of q7pc is run(argc, argv, nullptr); a test build of
// q7pc adds programs of its own.  Defined in tools/q7pc/run.cpp.
#pragma once

#include <functional>

#include "sim/machine.h"

namespace q7pc {

int run(int argc, char** argv, const std::function<void(sim::Machine&)>& more_programs);

}  // namespace q7pc
