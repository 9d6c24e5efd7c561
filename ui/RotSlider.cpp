/*
 * Formats the knob's values through the shared three-decimal text.
 */
#include "RotSlider.h"

#include "SliderText.h"

RotSlider::~RotSlider() = default;

juce::String RotSlider::getTextFromValue (double value)
{
    return threeDecimalText (value);
}
