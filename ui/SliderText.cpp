#include "SliderText.h"

juce::String threeDecimalText (double value)
{
    return juce::String (value, 3);
}
