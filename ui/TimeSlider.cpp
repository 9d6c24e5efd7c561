/*
 * Converts the slider's values to and from speed text, and snaps mouse values to half a percent of
 * speed, always through the given Scale. Typing and snapping share skipNextSnap: getValueFromText
 * sets it so the next snapValue keeps the typed value unrounded, and snapValue clears it either
 * way.
 */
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
    if (text.containsIgnoreCase ("bpm"))
    {
        const auto bpm = text.upToFirstOccurrenceOf ("bpm", false, true).trim().getDoubleValue();

        // Without a known tempo, or with a tempo of zero or less, the slider keeps its current
        // value.
        if (! songTempo.has_value() || bpm <= 0.0)
            return getValue();

        skipNextSnap = true;
        // With a song tempo of 120, "90 bpm" gives 75 percent forwards, held between
        // slowestPercent and the speed at the slider's maximum.
        const auto percent = juce::jlimit (scale.slowestPercent, scale.read (getMaximum()).percent,
                                           bpm / *songTempo * 100.0);
        return scale.valueFor (percent * 0.01, false);
    }

    auto percent = Slider::getValueFromText (text);
    const auto backwards = percent < 0.0;

    // The sign sets only the direction, and the size is raised to at least slowestPercent.
    percent = juce::jmax (std::abs (percent), scale.slowestPercent);
    skipNextSnap = true;
    return scale.valueFor (percent * 0.01, backwards);
}

double TimeSlider::snapValue (double attemptedValue, DragMode)
{
    // Holding shift leaves the value unsnapped.
    if (skipNextSnap || juce::ModifierKeys::currentModifiers.isShiftDown())
    {
        skipNextSnap = false;
        return attemptedValue;
    }

    const auto reading = scale.read (attemptedValue);
    // The rounding counts half-percents, so a count of 75 gives a ratio of 0.375, which is 37.5
    // percent.
    const auto ratio = nearestHalfUp (2.0 * reading.percent) * 0.005;

    skipNextSnap = false;
    return scale.valueFor (ratio, reading.backwards);
}
