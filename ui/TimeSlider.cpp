#include "TimeSlider.h"

#include "SliderText.h"

#include <cmath>

namespace
{
// One equal-tempered step of speed: 2^(1/12).
constexpr double semitoneRatio = 1.059463094359;

// 12 / ln 2: turns a natural log of a speed ratio into equal-tempered steps.
constexpr double stepsPerNaturalLog = 17.312340490751094;

// Below this many steps the scale turns backwards. It lies a tenth of a step under -24 (25 %),
// so the last stretch above the turn still reads as forwards, just under 25 %.
constexpr double backwardsThreshold = -24.1;

// The backwards part of the scale mirrors the forwards part around this many steps.
constexpr double mirrorSteps = -48.0;

constexpr double slowestPercent = 25.0;

// Control values count two steps per unit below zero.
double stepsToValue (double steps)
{
    return steps >= 0.0 ? steps : steps * 0.5;
}
} // namespace

TimeSlider::~TimeSlider() = default;

double TimeSlider::percentForValue (double value)
{
    const auto steps = value >= 0.0 ? value : 2.0 * value;
    const auto forwards = steps >= backwardsThreshold;

    {
        const juce::ScopedLock lock (reverseLock);
        reversed = ! forwards;
    }

    return 100.0 * std::pow (semitoneRatio, forwards ? steps : mirrorSteps - steps);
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

    auto steps = stepsPerNaturalLog * std::log (percent * 0.01);

    if (backwards)
        steps = mirrorSteps - steps;

    skipNextSnap = true;
    return stepsToValue (steps);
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

    auto steps = stepsPerNaturalLog * std::log (ratio);

    if (reversed)
        steps = mirrorSteps - steps;

    skipNextSnap = false;
    return stepsToValue (steps);
}
