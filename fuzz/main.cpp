// libFuzzer entry for one target, chosen when this file is compiled
// (Q7_FUZZ_TARGET_NAME).  A finding, or a fault of the simulated PC, is
// printed and aborts, so that libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz/harness.h"

#define Q7_FUZZ_CAT2(a, b) a##b
#define Q7_FUZZ_CAT(a, b) Q7_FUZZ_CAT2(a, b)
#define Q7_FUZZ_STR2(a) #a
#define Q7_FUZZ_STR(a) Q7_FUZZ_STR2(a)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        Q7_FUZZ_CAT(q7fuzz::Q7_FUZZ_TARGET_NAME, _run)(data, size);
    } catch (const std::exception& e) {
        fprintf(stderr, "\n" Q7_FUZZ_STR(Q7_FUZZ_TARGET_NAME) ": %s\n", e.what());
        abort();
    }
    return 0;
}
