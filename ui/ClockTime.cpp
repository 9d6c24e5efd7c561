/*
 * Converts between seconds and the clock text the window shows. format rounds to the millisecond
 * and clamps negative times to zero. parse reads one to three colon-separated fields, and only the
 * last may have a fraction.
 */
#include "ClockTime.h"

namespace ClockTime
{
juce::String format (double seconds)
{
    // For example, 3723.5 s gives 3723500 ms, then hours 1, minutes 2 and seconds 3, which format
    // as "1:02:03.500"; 83.456 gives "1:23.456".
    const auto millis = (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1000.0);
    const auto hours = millis / 3600000, minutes = millis / 60000 % 60, wholeSeconds = millis / 1000 % 60;
    const auto rest = juce::String (minutes).paddedLeft ('0', hours > 0 ? 2 : 1) + ":"
                      + juce::String (wholeSeconds).paddedLeft ('0', 2) + "."
                      + juce::String (millis % 1000).paddedLeft ('0', 3);
    return hours > 0 ? juce::String (hours) + ":" + rest : rest;
}

std::optional<double> parse (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text.trim(), ":", "");

    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;

    double seconds = 0.0;

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto part = parts[i].trim();
        const auto isLast = i == parts.size() - 1;

        // Only the seconds may have a fraction; minutes and seconds before the last stay below 60.
        if (part.isEmpty() || ! part.containsOnly (isLast ? "0123456789." : "0123456789")
            || part.indexOfChar ('.') != part.lastIndexOfChar ('.'))
            return std::nullopt;

        const auto value = part.getDoubleValue();

        if (i > 0 && value >= 60.0)
            return std::nullopt;

        // Each field shifts the earlier ones up by 60: "1:23.5" gives 1 × 60 + 23.5 = 83.5, and
        // "1:02:03" gives (1 × 60 + 2) × 60 + 3 = 3723.
        seconds = seconds * 60.0 + value;
    }

    return seconds;
}
} // namespace ClockTime
