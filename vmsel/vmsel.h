// The mode selection command.
//
// Defined in vmsel.cpp.
#pragma once

int vmsel_main(int argc, char** argv);
