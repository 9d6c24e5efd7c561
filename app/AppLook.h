#pragma once

#include "VelmarLookAndFeel.h"

// The program's colours, on the main window's own look and on the one that the rest of the
// program's windows are drawn with. Message boxes are made and drawn by the framework's default
// look, so while a DefaultLook lives that default is the program's look too. Message thread.
namespace AppLook
{
void applyColours (juce::LookAndFeel& look);

class DefaultLook final
{
public:
    DefaultLook();
    ~DefaultLook();

    VelmarLookAndFeel& get() noexcept { return look; }

private:
    VelmarLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLook)
};
} // namespace AppLook
