// libFuzzer entry point for the loader: every broken invariant is a crash with its text.
#include "LoaderFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string broken = runLoaderFuzzInput (data, size);
    if (! broken.empty())
    {
        std::fprintf (stderr, "loader invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
