// The expander command.
//
// Defined in unpakr.cpp.
#pragma once

int unpakr_main(int argc, char** argv);
