// libFuzzer entry point for session files: every broken invariant is a crash with its text.
#include "SessionFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string broken = runSessionFuzzInput (data, size);
    if (! broken.empty())
    {
        std::fprintf (stderr, "session invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
