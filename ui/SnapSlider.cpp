/*
 * Snaps dragged or wheeled values to multiples of 0.5 unless Shift is held. A one-shot flag lets
 * the value parsed from text pass through unsnapped. Values show with three decimals.
 */
#include "SnapSlider.h"

#include "SliderText.h"

#include <cmath>

SnapSlider::~SnapSlider() = default;

double SnapSlider::nearestHalfUp (double x)
{
    // The bias lifts a value lying exactly halfway, after the doubling, onto the upper step.
    constexpr double halfwayBias = 1.5e-8;
    // 1.5 gives floor(2.0…) = 2, and 1.4 gives floor(1.9…) = 1.
    return std::floor (x + halfwayBias + 0.5);
}

double SnapSlider::snapValue (double attemptedValue, DragMode)
{
    auto value = attemptedValue;

    // Doubling, rounding and halving lands on half steps: 0.7 becomes 1.4, then 1, then 0.5, and
    // 0.75 becomes 1.0.
    if (! skipNextSnap && ! juce::ModifierKeys::currentModifiers.isShiftDown())
        value = nearestHalfUp (2.0 * value) * 0.5;

    // The flag is cleared on every call, so only the first move after text entry escapes the snap.
    skipNextSnap = false;
    return value;
}

double SnapSlider::getValueFromText (const juce::String& text)
{
    const auto value = Slider::getValueFromText (text);
    // Setting the flag after parsing leaves the following snapValue call to pass this value
    // through unchanged.
    skipNextSnap = true;
    return value;
}

juce::String SnapSlider::getTextFromValue (double value)
{
    return threeDecimalText (value);
}
