#include "StandaloneX11.h"

#include <gtest/gtest.h>

// Framework tests need the message manager (timers, change messages, components).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    behaveAsStandaloneApplication();
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
