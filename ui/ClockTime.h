#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Times as the window shows them and the user types them: "1:23.456", "1:02:03.500" past an
// hour. Plain functions, any thread.
namespace ClockTime
{
// Minutes and seconds to the millisecond, hours in front past an hour.
juce::String format (double seconds);

// "1:23.5", "83.5", "1:02:03" or "0:07": seconds, minutes and hours separated by colons; absent
// when the text is no time or negative.
std::optional<double> parse (const juce::String& text);
}
