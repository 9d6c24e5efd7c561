#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The first top-level window of a type that is on the desktop (a progress window, a dialog), or
// null: windows that the program opens by itself are found there.
template <typename WindowType>
WindowType* findOnDesktop()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* window = dynamic_cast<WindowType*> (juce::Desktop::getInstance().getComponent (i)))
            return window;

    return nullptr;
}
