// The mode selection command.
#pragma once

int vmsel_main(int argc, char** argv);
