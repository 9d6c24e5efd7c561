#include "TimeSlider.h"

#include "SliderText.h"

TimeSlider::TimeSlider (Scale scaleToUse)
    : scale (std::move (scaleToUse))
{
}

TimeSlider::~TimeSlider() = default;

juce::String TimeSlider::getTextFromValue (double value)
{
    const auto reading = scale.read (value);
    return (reading.backwards ? "-" : "") + threeDecimalText (reading.percent) + getTextValueSuffix();
}

double TimeSlider::getValueFromText (const juce::String& text)
{
    auto percent = Slider::getValueFromText (text);
    const auto backwards = percent < 0.0;

    percent = juce::jmax (std::abs (percent), scale.slowestPercent);
    skipNextSnap = true;
    return scale.valueFor (percent * 0.01, backwards);
}

double TimeSlider::snapValue (double attemptedValue, DragMode)
{
    if (skipNextSnap || juce::ModifierKeys::currentModifiers.isShiftDown())
    {
        skipNextSnap = false;
        return attemptedValue;
    }

    const auto reading = scale.read (attemptedValue);
    const auto ratio = nearestHalfUp (2.0 * reading.percent) * 0.005;

    skipNextSnap = false;
    return scale.valueFor (ratio, reading.backwards);
}
