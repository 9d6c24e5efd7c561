#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours that more than one part of the program draws with, so that they cannot drift apart.
namespace Palette
{
// Text on the dark controls and backgrounds, the lines between the overview's bands.
inline const juce::Colour text { 0xffd3d3d3 };
// The names of the slider rows and the headings of the practice window.
inline const juce::Colour heading { 0xff64c8e0 };
// Quieter text: the times in the practice window's lists, the trainer's field names.
inline const juce::Colour detail { 0xff9fb4c8 };
// The practice and keys windows' background.
inline const juce::Colour windowBackground { 0xff2a3242 };

inline const juce::Colour buttonIdle { 0xff2f4f4f };
inline const juce::Colour playOff { 0xff006400 };
inline const juce::Colour playOn { 0xff8b0000 };
inline const juce::Colour recording { 0xffff0000 };

// The pressed pause button alternates between these on every timer tick; the first is also the
// stream button's colour while it waits for play.
inline const juce::Colour pauseFlashOdd { 0xffb8860b };
inline const juce::Colour pauseFlashEven { 0xffdaa520 };
} // namespace Palette
