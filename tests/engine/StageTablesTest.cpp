// The tables built at creation: onset thresholds, bass crossover and formant smoothing,
// for one sample rate of each size row.
#include "helpers/EngineDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct TableCase
{
    int sampleRate;
    int knee;        // first bin at the high onset threshold
    float low, high; // thresholds at bin 0 and above the knee
    int bassOnlyEnd; // first bass bin with a crossover weight below 1
    int numBassBins;
};

class StageTables : public ::testing::TestWithParam<TableCase>
{};

TEST_P (StageTables, ThresholdsFallFromLowToHighAtTheKnee)
{
    const auto c = GetParam();
    EngineDriver driver (c.sampleRate, 1);
    const auto& s = driver.state();
    const float* t = s.transThreshold.get();

    // 1e-5 relative: the values are single-precision products of two constants.
    EXPECT_NEAR (t[0], c.low, c.low * 1e-5f);
    EXPECT_GT (t[c.knee - 1], c.high);
    EXPECT_LT (t[c.knee - 1], c.high * 1.05f);
    for (int k = 1; k < c.knee; ++k)
        ASSERT_LT (t[k], t[k - 1]) << "bin " << k;
    for (int k = c.knee; k < s.numBins; ++k)
        ASSERT_EQ (t[k], t[c.knee]) << "bin " << k;
    EXPECT_NEAR (t[c.knee], c.high, c.high * 1e-5f);
}

TEST_P (StageTables, CrossoverHandsTheBassBandOverToTheMainBand)
{
    const auto c = GetParam();
    EngineDriver driver (c.sampleRate, 1);
    const auto& s = driver.state();
    const float* w = s.bassCrossover.get();

    ASSERT_EQ (s.numBassBins, c.numBassBins);
    for (int j = 0; j <= c.bassOnlyEnd; ++j)
        ASSERT_EQ (w[j], 1.0f) << "bin " << j;
    for (int j = c.bassOnlyEnd + 1; j < c.numBassBins; ++j)
    {
        ASSERT_LT (w[j], w[j - 1]) << "bin " << j;
        ASSERT_GT (w[j], 0.0f) << "bin " << j;
    }
    // The fade is a raised cosine of (B - 2a) steps: the last weight is (1 + cos (pi (n-1)/n)) / 2.
    const int steps = c.numBassBins - c.bassOnlyEnd;
    EXPECT_NEAR (w[c.numBassBins - 1], 0.5 * (1.0 + std::cos (3.14159265 * (steps - 1) / steps)), 1e-5);
    for (int j = c.numBassBins; j < s.fftSize; ++j)
        ASSERT_EQ (w[j], 0.0f) << "bin " << j;
}

TEST_P (StageTables, FormantSmoothingWeakensTowardsTheTop)
{
    const auto c = GetParam();
    EngineDriver driver (c.sampleRate, 1);
    const auto& s = driver.state();
    const float* cutoff = s.formantCutoff.get();

    EXPECT_NEAR (cutoff[0], std::exp (-1.5707964 * 0.6), 1e-6);
    EXPECT_NEAR (cutoff[s.numBins - 1], std::exp (-1.5707964 * (1.0 - 0.4 / s.numBins)), 1e-5);
    for (int k = 1; k < s.numBins; ++k)
        ASSERT_LT (cutoff[k], cutoff[k - 1]) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P (
    SizeRows, StageTables,
    ::testing::Values (TableCase { 44100, 37, 3.7f, 1.4f, 36, 56 },
                       TableCase { 32000, 37, 3.7f * 32000.0f / 44100.0f, 1.4f * 32000.0f / 44100.0f, 36, 56 },
                       TableCase { 48000, 37, 3.7f * 48000.0f / 44100.0f, 1.4f * 48000.0f / 44100.0f, 36, 56 },
                       TableCase { 64000, 51, 3.7f, 1.4f, 50, 80 }, TableCase { 96000, 68, 3.7f, 1.4f, 68, 104 },
                       TableCase { 192000, 34, 3.7f, 1.4f, 34, 52 }));
}
