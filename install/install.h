// INSTALL: the full-screen installer of the Utilities & Drivers disk.
// Defined in menu.cpp.
#pragma once

// The program entry: takes no arguments; returns the exit code (0).
int install_main(int argc, char** argv);
