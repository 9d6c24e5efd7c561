#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The A-to-B mix knob: a plain slider whose text shows three decimals.
class RotSlider : public juce::Slider
{
public:
    RotSlider() = default;
    ~RotSlider() override;

    juce::String getTextFromValue (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotSlider)
};
