#include "PassSteps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The integer count must land on the very double the interpolator's own steps reach, taken
// count and all: a position one unit off changes the samples of a resampled range thousands of
// outputs later. Long runs matter, since roundings only happen now and then and a wrong one
// shows long after; the ratios cover every binade the count accepts, both of its edges, exact
// powers of two and ratios whose last bit is odd (the ones that round).
struct StepsCase
{
    const char* name;
    double ratio;
    juce::int64 outputs;
};

class CountingInUnits : public ::testing::TestWithParam<StepsCase>
{};

TEST_P (CountingInUnits, ReachesTheInterpolatorsOwnPosition)
{
    const auto& row = GetParam();
    ASSERT_TRUE (PassSteps::countable (row.ratio));

    const auto expected = PassSteps::countInDoubles (row.outputs, row.ratio);
    const auto counted = PassSteps::countInUnits (row.outputs, row.ratio);

    EXPECT_EQ (counted.taken, expected.taken);
    EXPECT_EQ (counted.position, expected.position);
}

INSTANTIATE_TEST_SUITE_P (Ratios, CountingInUnits,
                          ::testing::Values (StepsCase { "NoOutputs", 48000.0 / 44100.0, 0 },
                                             StepsCase { "OneOutput", 44100.0 / 48000.0, 1 },
                                             StepsCase { "Down48To44k", 48000.0 / 44100.0, 3'000'000 },
                                             StepsCase { "Up44To48k", 44100.0 / 48000.0, 3'000'000 },
                                             StepsCase { "NearlyEqual", 48048.0 / 48000.0, 1'000'000 },
                                             StepsCase { "LowestCountable", 0.5, 100'000 },
                                             StepsCase { "JustAboveAHalf", std::nextafter (0.5, 1.0), 1'000'000 },
                                             StepsCase { "Up32To48k", 32000.0 / 48000.0, 1'000'000 },
                                             StepsCase { "JustBelowOne", std::nextafter (1.0, 0.0), 1'000'000 },
                                             StepsCase { "JustAboveOne", std::nextafter (1.0, 2.0), 1'000'000 },
                                             StepsCase { "Down88To48k", 88200.0 / 48000.0, 1'000'000 },
                                             StepsCase { "TwoToOne", 2.0, 100'000 },
                                             StepsCase { "Down96To44k", 96000.0 / 44100.0, 1'000'000 },
                                             StepsCase { "ThreeToOne", 96000.0 / 32000.0, 100'000 },
                                             StepsCase { "Down176To48k", 176400.0 / 48000.0, 1'000'000 },
                                             StepsCase { "HighestCountable", std::nextafter (4.0, 0.0), 1'000'000 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (CountingInUnits, AcceptsOnlyTheRatiosItIsExactFor)
{
    EXPECT_FALSE (PassSteps::countable (std::nextafter (0.5, 0.0)));
    EXPECT_FALSE (PassSteps::countable (4.0));
    EXPECT_FALSE (PassSteps::countable (8000.0 / 48000.0));
}
} // namespace
