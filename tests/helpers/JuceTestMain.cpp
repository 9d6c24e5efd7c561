#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Framework tests need the message manager (timers, change messages, components).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
