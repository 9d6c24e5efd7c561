#include "PeakArray.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct PeakCase
{
    const char* name;
    std::vector<float> samples;
    int columns;
    std::vector<float> peaks;
};

class ColumnPeaks : public ::testing::TestWithParam<PeakCase>
{};

TEST_P (ColumnPeaks, HoldTheLargestMagnitudeOfEachBlock)
{
    const auto& c = GetParam();
    const auto result = PeakArray::fromSamples (c.samples.data(), (juce::int64) c.samples.size(), c.columns);
    EXPECT_EQ (result.values, c.peaks);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ColumnPeaks,
    ::testing::Values (
        PeakCase { "two_per_column", { 0.1f, -0.5f, 0.3f, 0.2f, -0.9f, 0.4f, 0.0f, 0.05f }, 4, { 0.5f, 0.3f, 0.9f, 0.05f } },
        // 10 samples over 4 columns: blocks of 2, the fifth block overwrites the last column,
        // which then shows that block's peak only, not the larger one before it.
        PeakCase { "extra_block_overwrites_last_column",
                   { 0.1f, 0.2f, 0.3f, 0.0f, 0.0f, -0.4f, 0.8f, -0.7f, 0.1f, -0.15f },
                   4,
                   { 0.2f, 0.3f, 0.4f, 0.15f } },
        // 7 over 2: blocks of 3; the single leftover sample becomes the last column.
        PeakCase { "leftover_sample", { 0.1f, 0.9f, 0.2f, 0.3f, -0.6f, 0.1f, 0.05f }, 2, { 0.9f, 0.05f } },
        // Fewer samples than columns: one sample per column, the rest stay 0.
        PeakCase { "short_wave", { -0.25f, 0.5f, 0.75f }, 5, { 0.25f, 0.5f, 0.75f, 0.0f, 0.0f } },
        PeakCase { "nan_is_ignored", { nan, 0.2f, -0.3f, nan, nan, nan }, 3, { 0.2f, 0.3f, 0.0f } },
        PeakCase { "louder_than_full_scale", { 1.5f, -2.0f }, 1, { 2.0f } },
        PeakCase { "empty_wave", {}, 3, { 0.0f, 0.0f, 0.0f } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
