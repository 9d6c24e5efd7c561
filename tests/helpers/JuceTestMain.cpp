#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Framework tests need the message manager (timers, change messages, components).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The framework sets up X11 for threads and ignores harmless X errors (a property that a
    // display without a window manager lacks) only inside a standalone application; without
    // this, the first window a test opens under xvfb can end the process. The factory is
    // never called: the tests make no application object.
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*> (nullptr); };

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
