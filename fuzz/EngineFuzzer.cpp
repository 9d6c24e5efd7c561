// libFuzzer entry point for the engine: every broken invariant is a crash with its text.
#include "EngineFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string broken = runEngineFuzzInput (data, size);
    if (! broken.empty())
    {
        std::fprintf (stderr, "engine invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
