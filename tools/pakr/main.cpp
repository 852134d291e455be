// pakr SOURCE [DEST]: writes SOURCE as an SZDD compressed file (see
// command.cpp).  A signal that ends the program mid-write takes the
// temporary file with it.

#include <csignal>
#include <cstdio>

#include "tools/pakr/pakr.h"

namespace {

void remove_temp_and_die(int sig) {
    pakr::remove_temp();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, remove_temp_and_die);
    return pakr::command(argc, argv, stdout, stderr);
}
