// Writes the seed inputs of a target into a directory, one file each:
//   fuzz_seeds TARGET DIR

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"

// Has the named target fill a list in memory, then writes it out in order, stopping at the first
// error; exits with 2 for bad arguments, 1 for a failed file.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fuzz_seeds TARGET DIR\n");
        return 2;
    }
    const q7fuzz::Target* t = q7fuzz::find_target(argv[1]);
    if (!t) {
        fprintf(stderr, "fuzz_seeds: no target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> seeds;
    t->seeds(seeds);
    for (size_t i = 0; i < seeds.size(); i++) {
        char name[32];
        snprintf(name, sizeof name, "/seed-%03zu", i);
        std::ofstream f(std::string(argv[2]) + name, std::ios::binary | std::ios::trunc);
        f.write(seeds[i].data(), (std::streamsize)seeds[i].size());
        // Also catches a failed open, such as a missing directory, which nothing here creates.
        if (!f) {
            perror(argv[2]);
            return 1;
        }
    }
    return 0;
}
