// The expander command.
#pragma once

int unpakr_main(int argc, char** argv);
