#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours that more than one part of the main content sets, so that they cannot drift apart.
namespace Palette
{
inline const juce::Colour buttonIdle { 0xff2f4f4f };
inline const juce::Colour playOff { 0xff006400 };
inline const juce::Colour playOn { 0xff8b0000 };
inline const juce::Colour recording { 0xffff0000 };

// The pressed pause button alternates between these on every timer tick.
inline const juce::Colour pauseFlashOdd { 0xffb8860b };
inline const juce::Colour pauseFlashEven { 0xffdaa520 };
}
