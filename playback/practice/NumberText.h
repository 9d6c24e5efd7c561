#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A whole text read as one finite number ("1.5", " -3 "), or none: empty text, trailing words,
// a value beyond the double range, NaN and infinities are refused. For the words of
// velmar-render's options and the part's settings.
std::optional<double> parseFiniteNumber (const juce::String& text);
