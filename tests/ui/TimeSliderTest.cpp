#include "SliderDriver.h"

#include "SpeedSliderScale.h"
#include "TimeSlider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SliderDriver;

namespace
{
// Control value of a forwards speed: 12 steps per octave, counted double below 100 %.
double forwardsValue (double percent)
{
    const auto steps = 12.0 * std::log2 (percent / 100.0);
    return steps >= 0.0 ? steps : steps * 0.5;
}

struct ShownCase
{
    double value;
    const char* shown;
};

class SpeedText : public ::testing::TestWithParam<ShownCase>
{};

TEST_P (SpeedText, ShowsPercentWithDirection)
{
    TimeSlider slider { speedSliderScale() };
    slider.setTextValueSuffix ("%");
    EXPECT_EQ (slider.getTextFromValue (GetParam().value), GetParam().shown);
}

// Below -12.05 the scale runs backwards; the tenth of a step above the turn still reads forwards.
INSTANTIATE_TEST_SUITE_P (Table, SpeedText,
                          ::testing::Values (ShownCase { 0.0, "100.000%" }, ShownCase { 12.0, "200.000%" },
                                             ShownCase { -12.0, "25.000%" }, ShownCase { -24.0, "-100.000%" },
                                             ShownCase { 24.0, "400.000%" }, ShownCase { -6.0, "50.000%" },
                                             ShownCase { -18.0, "-50.000%" }, ShownCase { -12.04, "24.885%" },
                                             ShownCase { -12.06, "-25.174%" }));

TEST (TimeSlider, PercentFollowsEqualTemperedSteps)
{
    TimeSlider slider { speedSliderScale() };

    // Independent of the slider's own constant for 2^(1/12): agreement to 1e-9 relative would
    // catch a wrong root, a wrong doubling below zero or a wrong mirror of the backwards part.
    for (auto value : { -24.0, -20.0, -12.5, -12.0, -3.3, 0.0, 1.0, 7.7, 24.0 })
    {
        const auto steps = value >= 0.0 ? value : 2.0 * value;
        const auto expected = 100.0 * std::exp2 ((steps >= -24.1 ? steps : -48.0 - steps) / 12.0);
        EXPECT_NEAR (slider.percentForValue (value), expected, expected * 1.0e-9) << "value " << value;
    }
}

struct TypedCase
{
    const char* typed;
    double value;
    const char* shown;
};

class SpeedTextEntry : public ::testing::TestWithParam<TypedCase>
{};

// Typed speeds go through the framework's text box: parsed, exempt from the snap, clamped.
TEST_P (SpeedTextEntry, SetsValueAndShowsSpeed)
{
    TimeSlider slider { speedSliderScale() };
    configureLinear (slider, "%");
    slider.setValue (3.0);

    typeInto (slider, GetParam().typed);

    // The parse goes through a logarithm; 1e-9 of a control unit is far below any snap step.
    EXPECT_NEAR (slider.getValue(), GetParam().value, 1.0e-9);
    EXPECT_EQ (shownText (slider), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Table, SpeedTextEntry,
                          ::testing::Values (TypedCase { "150", forwardsValue (150.0), "150.000%" },
                                             TypedCase { "150%", forwardsValue (150.0), "150.000%" },
                                             TypedCase { "100.3", forwardsValue (100.3), "100.300%" },
                                             TypedCase { "10", -12.0, "25.000%" }, TypedCase { "0", -12.0, "25.000%" },
                                             TypedCase { "abc", -12.0, "25.000%" },
                                             TypedCase { "-50", -18.0, "-50.000%" }, TypedCase { "-10", -12.0, "25.000%" },
                                             TypedCase { "-25", -12.0, "25.000%" }, TypedCase { "800", 24.0, "400.000%" },
                                             TypedCase { "-400", -24.0, "-100.000%" }));

struct TempoCase
{
    const char* name;
    std::optional<double> songTempo;
    const char* typed;
    double percent; // the speed the slider shows afterwards, forwards
};

class SpeedTempoEntry : public ::testing::TestWithParam<TempoCase>
{};

// A tempo typed into the box plays the song at it; without the song's tempo nothing changes.
TEST_P (SpeedTempoEntry, SetsTheSpeedThatPlaysTheSongAtIt)
{
    TimeSlider slider { speedSliderScale() };
    configureLinear (slider, "%");
    slider.setValue (forwardsValue (150.0));
    slider.setSongTempo (GetParam().songTempo);

    typeInto (slider, GetParam().typed);

    // The scale's logarithm and back lose a few 1e-9 of a percent at 400 %; the box shows 0.001 %,
    // and a tempo read against the wrong song's tempo misses by whole percents.
    EXPECT_NEAR (slider.percentForValue (slider.getValue()), GetParam().percent, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Table, SpeedTempoEntry,
                          ::testing::Values (TempoCase { "slower", 112.0, "90 bpm", 90.0 / 112.0 * 100.0 },
                                             TempoCase { "faster_in_capitals", 112.0, "224 BPM", 200.0 },
                                             TempoCase { "no_space", 120.0, "60bpm", 50.0 },
                                             TempoCase { "below_the_slowest", 120.0, "10 bpm", 25.0 },
                                             TempoCase { "above_the_fastest", 60.0, "600 bpm", 400.0 },
                                             TempoCase { "no_song_tempo", std::nullopt, "90 bpm", 150.0 },
                                             TempoCase { "no_number", 120.0, "bpm", 150.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct SnapCase
{
    double attempted;
    const char* shown;
};

class SpeedSnap : public ::testing::TestWithParam<SnapCase>
{};

// Mouse values snap to half a percent of speed, in both directions.
TEST_P (SpeedSnap, LandsOnNearestHalfPercent)
{
    TimeSlider slider { speedSliderScale() };
    slider.setTextValueSuffix ("%");

    const auto snapped = slider.snapValue (GetParam().attempted, juce::Slider::absoluteDrag);
    const auto percent = slider.percentForValue (snapped);

    // Twice the percent must be a whole number; 1e-6 allows for the log/exp round trip only.
    EXPECT_NEAR (2.0 * percent, std::round (2.0 * percent), 1.0e-6);
    EXPECT_EQ (slider.getTextFromValue (snapped), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Table, SpeedSnap,
                          ::testing::Values (SnapCase { 0.05, "100.500%" }, SnapCase { 7.0, "150.000%" },
                                             SnapCase { -6.0, "50.000%" }, SnapCase { -6.02, "50.000%" },
                                             SnapCase { -12.5, "-26.500%" }, SnapCase { -24.0, "-100.000%" },
                                             SnapCase { 23.99, "400.000%" }));

TEST (TimeSlider, SnapOfASmallMoveGivesHundredAndAHalfPercent)
{
    TimeSlider slider { speedSliderScale() };

    // 100.5 % exactly, as a control value; the snap's own log constant has ten digits.
    EXPECT_NEAR (slider.snapValue (0.05, juce::Slider::absoluteDrag), 12.0 * std::log2 (1.005), 1.0e-9);
}

TEST (TimeSlider, ShiftAndTextEntryEachLeaveOneValueUnsnapped)
{
    TimeSlider slider { speedSliderScale() };
    {
        const HeldKeys shift (juce::ModifierKeys::shiftModifier);
        EXPECT_DOUBLE_EQ (slider.snapValue (0.05, juce::Slider::absoluteDrag), 0.05);
    }

    slider.getValueFromText ("150");
    EXPECT_DOUBLE_EQ (slider.snapValue (0.05, juce::Slider::notDragging), 0.05);
    EXPECT_NE (slider.snapValue (0.05, juce::Slider::absoluteDrag), 0.05);
}

TEST (TimeSlider, ClickOnTrackSetsSnappedSpeed)
{
    TimeSlider slider { speedSliderScale() };
    configureLinear (slider, "%");

    clickAt (slider, slider.getPositionOfValue (0.05));

    EXPECT_NEAR (slider.getValue(), 12.0 * std::log2 (1.005), 1.0e-9);
    EXPECT_EQ (shownText (slider), "100.500%");
}
} // namespace
