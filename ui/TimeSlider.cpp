#include "TimeSlider.h"

#include "SliderText.h"
#include "SpeedScale.h"

namespace
{
// The slowest speed either way; typed speeds closer to zero are read as this.
constexpr double slowestPercent = 25.0;
} // namespace

TimeSlider::~TimeSlider() = default;

double TimeSlider::percentForValue (double value)
{
    const auto speed = speedForValue (value);

    {
        const juce::ScopedLock lock (reverseLock);
        reversed = speed.backwards;
    }

    return speed.percent;
}

juce::String TimeSlider::getTextFromValue (double value)
{
    const auto percent = percentForValue (value);
    return (reversed ? "-" : "") + threeDecimalText (percent) + getTextValueSuffix();
}

double TimeSlider::getValueFromText (const juce::String& text)
{
    auto percent = Slider::getValueFromText (text);
    auto backwards = false;

    if (percent >= 0.0 && percent < slowestPercent)
    {
        percent = slowestPercent;
    }
    else if (percent < 0.0)
    {
        backwards = true;
        percent = percent > -slowestPercent ? slowestPercent : -percent;
    }

    reversed = backwards;
    skipNextSnap = true;
    return speedValueForRatio (percent * 0.01, backwards);
}

double TimeSlider::snapValue (double attemptedValue, DragMode)
{
    if (skipNextSnap || juce::ModifierKeys::currentModifiers.isShiftDown())
    {
        skipNextSnap = false;
        return attemptedValue;
    }

    const auto percent = percentForValue (attemptedValue);
    const auto ratio = nearestHalfUp (2.0 * percent) * 0.005;

    skipNextSnap = false;
    return speedValueForRatio (ratio, reversed);
}
