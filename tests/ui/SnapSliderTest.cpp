#include "SliderDriver.h"

#include "RotSlider.h"
#include "SnapSlider.h"

#include <gtest/gtest.h>

using namespace SliderDriver;

namespace
{
struct SnapCase
{
    double attempted;
    double snapped;
};

class SemitoneSnap : public ::testing::TestWithParam<SnapCase>
{};

// Mouse values land on the nearest half semitone; exact halfway values go up, towards +inf,
// for negative values too (-0.25 goes to 0, not to -0.5).
TEST_P (SemitoneSnap, LandsOnNearestHalfSemitone)
{
    SnapSlider slider;
    EXPECT_DOUBLE_EQ (slider.snapValue (GetParam().attempted, juce::Slider::absoluteDrag), GetParam().snapped);
}

INSTANTIATE_TEST_SUITE_P (Table, SemitoneSnap,
                          ::testing::Values (SnapCase { 3.26, 3.5 }, SnapCase { 3.24, 3.0 }, SnapCase { 0.25, 0.5 },
                                             SnapCase { -0.25, 0.0 }, SnapCase { -0.75, -0.5 }, SnapCase { -3.26, -3.5 },
                                             SnapCase { 0.0, 0.0 }, SnapCase { 24.0, 24.0 }, SnapCase { -23.9, -24.0 }));

TEST (SnapSlider, ShiftLeavesMouseValuesFree)
{
    SnapSlider slider;
    const HeldKeys shift (juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (slider.snapValue (3.26, juce::Slider::absoluteDrag), 3.26);
    EXPECT_DOUBLE_EQ (slider.snapValue (-0.25, juce::Slider::notDragging), -0.25);
}

// Clicks go through the framework's mouse handling: our snap must be what sets the value.
TEST (SnapSlider, ClickOnTrackSetsSnappedValueAndShiftClickSetsExactOne)
{
    SnapSlider slider;
    configureLinear (slider);

    clickAt (slider, slider.getPositionOfValue (3.26));
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.5);
    EXPECT_EQ (shownText (slider), "3.500");

    const HeldKeys shift (juce::ModifierKeys::shiftModifier);
    clickAt (slider, slider.getPositionOfValue (3.26));

    // The click lands on a float pixel position; a thousandth of a semitone is far finer than
    // the half-semitone step a lost Shift would produce.
    EXPECT_NEAR (slider.getValue(), 3.26, 1.0e-3);
    EXPECT_EQ (shownText (slider), "3.260");
}

struct TypedCase
{
    const char* typed;
    double value;
    const char* shown;
};

class SemitoneTextEntry : public ::testing::TestWithParam<TypedCase>
{};

// Typed values are taken as typed (no snap), then clamped to the range by the framework.
TEST_P (SemitoneTextEntry, SetsValueAndShowsThreeDecimals)
{
    SnapSlider slider;
    configureLinear (slider);
    slider.setValue (1.0);

    typeInto (slider, GetParam().typed);

    EXPECT_DOUBLE_EQ (slider.getValue(), GetParam().value);
    EXPECT_EQ (shownText (slider), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Table, SemitoneTextEntry,
                          ::testing::Values (TypedCase { "3.26", 3.26, "3.260" }, TypedCase { "+ 7", 7.0, "7.000" },
                                             TypedCase { "++ 2.25", 2.25, "2.250" },
                                             TypedCase { "  -12.5", -12.5, "-12.500" }, TypedCase { "abc", 0.0, "0.000" },
                                             TypedCase { "30", 24.0, "24.000" }, TypedCase { "-31", -24.0, "-24.000" }));

struct ShownCase
{
    double value;
    const char* shown;
};

class SemitoneText : public ::testing::TestWithParam<ShownCase>
{};

// Whatever rounds to zero reads as plain zero: naturalising the formants at pitch 0 sets -0.0,
// which would otherwise show as "-0.000".
TEST_P (SemitoneText, ShowsThreeDecimalsAndNeverANegativeZero)
{
    SnapSlider slider;
    EXPECT_EQ (slider.getTextFromValue (GetParam().value), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Table, SemitoneText,
                          ::testing::Values (ShownCase { -0.0, "0.000" }, ShownCase { 0.0, "0.000" },
                                             ShownCase { -0.0004, "0.000" }, ShownCase { 0.0004, "0.000" },
                                             ShownCase { -0.0006, "-0.001" }, ShownCase { -12.5, "-12.500" },
                                             ShownCase { 3.26, "3.260" }, ShownCase { -24.0, "-24.000" }));

// Text entry exempts exactly one move from snapping: the very next mouse value snaps again.
TEST (SnapSlider, TextEntryExemptsOnlyTheFollowingSnap)
{
    SnapSlider slider;
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("3.26"), 3.26);
    EXPECT_DOUBLE_EQ (slider.snapValue (3.26, juce::Slider::notDragging), 3.26);
    EXPECT_DOUBLE_EQ (slider.snapValue (3.26, juce::Slider::absoluteDrag), 3.5);
}

TEST (SnapSlider, ShowsNoSuffix)
{
    SnapSlider slider;
    slider.setTextValueSuffix (" st");
    EXPECT_EQ (slider.getTextFromValue (-12.5), "-12.500");
}

// The mix knob: three decimals, and any typed value in 0 ... 1 is kept unchanged.
TEST (RotSlider, ShowsThreeDecimalsAndTakesTypedValuesUnchanged)
{
    RotSlider mix;
    mix.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mix.setRange (0.0, 1.0);
    mix.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 16);
    mix.setSize (80, 80);

    mix.setValue (0.5);
    EXPECT_EQ (shownText (mix), "0.500");

    typeInto (mix, "0.337");
    EXPECT_DOUBLE_EQ (mix.getValue(), 0.337);
    EXPECT_EQ (shownText (mix), "0.337");

    typeInto (mix, "1.5");
    EXPECT_DOUBLE_EQ (mix.getValue(), 1.0);
}
} // namespace
