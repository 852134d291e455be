// q7pc: a DOS prompt on the simulated PC, with drives on host directories
// (tools/q7pc/run.h).
#include "tools/q7pc/run.h"

int main(int argc, char** argv) { return q7pc::run(argc, argv, nullptr); }
