#pragma once

#include <juce_core/juce_core.h>

// Slider values are shown in fixed notation with exactly three decimals ("0.000", "-12.500").
juce::String threeDecimalText (double value);
