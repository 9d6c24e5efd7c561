#include "StandaloneX11.h"

#include <gtest/gtest.h>

#include <csignal>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

namespace
{
// The framework loads the X and JACK client libraries at run time and unloads them when it shuts
// down, before the leak check runs; what they keep until exit is then reported from an unknown
// module that no suppression can name. Loaded once more and never unloaded, they keep their
// names, and tests/sanitizers/leaks.supp can tell their allocations from ours.
void keepRuntimeLibrariesLoaded()
{
    for (const auto* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1",
                              "libXrandr.so.2", "libXss.so.1", "libjack.so.0" })
        dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}
} // namespace
#endif

// Framework tests need the message manager (timers, change messages, components).
int main (int argc, char** argv)
{
#if defined(__SANITIZE_ADDRESS__)
    keepRuntimeLibrariesLoaded();
#endif

    ::testing::InitGoogleTest (&argc, argv);
    behaveAsStandaloneApplication();
    // As the application does: a peer that closes a socket mid-write is an error, not the end.
    std::signal (SIGPIPE, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
