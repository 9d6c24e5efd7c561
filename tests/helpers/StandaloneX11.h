#pragma once

#include <juce_events/juce_events.h>

// The framework sets up X11 for threads and ignores harmless X errors (a property that a
// display without a window manager lacks) only inside a standalone application; without
// this, the first window a test or benchmark opens under xvfb can end the process. The
// factory is never called: these programs make no application object.
inline void behaveAsStandaloneApplication()
{
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*> (nullptr); };
}
