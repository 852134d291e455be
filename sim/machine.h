// The simulated PC as programs, tests and front ends use it
// (sim/hardware/hardware.h for now; the PC put together follows).
#pragma once

#include "sim/hardware/hardware.h"
