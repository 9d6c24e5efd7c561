#include "SliderText.h"

#include <cmath>

juce::String threeDecimalText (double value)
{
    // -0.0 compares equal to 0.0, so every value that rounds to zero is shown as plain zero.
    const auto rounded = std::round (value * 1000.0) / 1000.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 3);
}
