// libFuzzer entry point for the settings files: every broken invariant is a crash with its text.
#include "SettingsFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string broken = runSettingsFuzzInput (data, size);
    if (! broken.empty())
    {
        std::fprintf (stderr, "settings invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
