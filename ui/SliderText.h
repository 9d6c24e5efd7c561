#pragma once

#include <juce_core/juce_core.h>

// Slider values are shown in fixed notation with exactly three decimals ("0.000", "-12.500").
// A value that rounds to zero reads "0.000" whatever its sign: naturalising the formants at
// pitch 0 sets -0.0, and tiny negative values would otherwise show a minus in front of zero.
juce::String threeDecimalText (double value);
