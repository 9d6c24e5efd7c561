#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A row of the main window: a slider across the whole width with its name on the scale's line.
// The pitch, formant and speed rows look and behave alike whichever panel owns them.
namespace SliderRow
{
// The name's look: right-aligned, in the heading colour, squeezed a little before it is hidden.
void styleName (juce::Label& name, const juce::String& text);

// A row's name is right-aligned a little left of the middle of the window, on the line of the
// numbers under the ticks, between the second tick's number and the value box under the
// unlabelled middle tick. Where the window is too narrow for that, the name moves right towards
// the value box, then is squeezed down to the label's minimum horizontal scale, and is hidden
// last: it never covers a tick's number or the value.
void place (juce::Slider& slider, juce::Label& name, juce::Rectangle<int> row, int windowWidth);

// A note beside the value: left-aligned just right of the value box, on the same line as the name,
// up to the fourth tick's number; hidden where that leaves it no room.
void placeBesideValue (juce::Slider& slider, juce::Label& note, juce::Rectangle<int> row);
} // namespace SliderRow
