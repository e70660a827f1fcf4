// The libFuzzer entry of one fuzz target, chosen when it is built (MORVANE_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::Target* target = [] {
        const fuzz::Target* found = fuzz::FindTarget(MORVANE_FUZZ_TARGET);
        if (!found) {
            std::fprintf(stderr, "no fuzz target %s\n", MORVANE_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    target->entry(data, size);
    return 0;
}
