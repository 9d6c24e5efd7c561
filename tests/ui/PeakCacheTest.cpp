#include "PeakCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

juce::AudioBuffer<float> bufferOf (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (1, (int) samples.size());

    for (int i = 0; i < (int) samples.size(); ++i)
        buffer.setSample (0, i, samples[(size_t) i]);

    return buffer;
}

struct PeakCase
{
    const char* name;
    std::vector<float> samples;
    int columns;
    std::vector<float> peaks;
};

class ColumnPeaks : public ::testing::TestWithParam<PeakCase>
{};

// The whole wave over the columns, finer than a block: the samples themselves are read.
TEST_P (ColumnPeaks, HoldTheLargestMagnitudeOfEachColumn)
{
    const auto& c = GetParam();
    const auto wave = bufferOf (c.samples);
    PeakCache cache;
    cache.build (wave);
    const auto samplesPerColumn = juce::jmax (1.0, (double) c.samples.size() / c.columns);
    EXPECT_EQ (cache.columns (0, 0.0, samplesPerColumn, c.columns).values, c.peaks);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ColumnPeaks,
    ::testing::Values (PeakCase { "two_per_column",
                                  { 0.1f, -0.5f, 0.3f, 0.2f, -0.9f, 0.4f, 0.0f, 0.05f },
                                  4,
                                  { 0.5f, 0.3f, 0.9f, 0.05f } },
                       // 10 samples over 4 columns: 2.5 a column, so the columns take 2, 3, 2 and 3 samples and
                       // every sample lies in one of them (the 0.8 is not lost to the last column).
                       PeakCase { "fractional_columns",
                                  { 0.1f, 0.2f, 0.3f, 0.0f, 0.0f, -0.4f, 0.8f, -0.7f, 0.1f, -0.15f },
                                  4,
                                  { 0.2f, 0.3f, 0.8f, 0.7f } },
                       // 7 over 2: 3.5 a column.
                       PeakCase { "odd_length", { 0.1f, 0.9f, 0.2f, 0.3f, -0.6f, 0.1f, 0.05f }, 2, { 0.9f, 0.6f } },
                       // Fewer samples than columns: one sample per column, the rest stay 0.
                       PeakCase { "short_wave", { -0.25f, 0.5f, 0.75f }, 5, { 0.25f, 0.5f, 0.75f, 0.0f, 0.0f } },
                       PeakCase { "nan_is_ignored", { nan, 0.2f, -0.3f, nan, nan, nan }, 3, { 0.2f, 0.3f, 0.0f } },
                       PeakCase { "louder_than_full_scale", { 1.5f, -2.0f }, 1, { 2.0f } },
                       PeakCase { "empty_wave", {}, 3, { 0.0f, 0.0f, 0.0f } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The brute-force peak of samples [start, end) of a buffer's first channel.
float truePeak (const juce::AudioBuffer<float>& wave, juce::int64 start, juce::int64 end)
{
    start = juce::jlimit ((juce::int64) 0, (juce::int64) wave.getNumSamples(), start);
    end = juce::jlimit (start, (juce::int64) wave.getNumSamples(), end);
    return PeakArray::peakOf (wave.getReadPointer (0) + start, end - start);
}

struct ZoomCase
{
    const char* name;
    double firstSample;
    double samplesPerColumn;
};

class CoarseColumns : public ::testing::TestWithParam<ZoomCase>
{};

// Sparse spikes over quiet noise: a column that misses a spike, or shows one from far away, is
// seen at once. A column read from the coarser levels may take in up to one block of its
// level beyond each of its edges (what it touches), never less than its own samples: the
// bounds below catch a level chosen too coarse, a block index off by one and a lost spike.
TEST_P (CoarseColumns, ShowEverySampleOfTheColumnAndAtMostABlockBeyond)
{
    const auto& zoom = GetParam();
    constexpr int length = 1 << 20;
    juce::AudioBuffer<float> wave (1, length);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> quiet (-0.05f, 0.05f);

    for (int i = 0; i < length; ++i)
        wave.setSample (0, i, quiet (random));

    for (int i = 1013; i < length; i += 40009)
        wave.setSample (0, i, (i / 40009) % 2 == 0 ? 0.9f : -0.6f);

    PeakCache cache;
    cache.build (wave);
    constexpr int columns = 500;
    const auto peaks = cache.columns (0, zoom.firstSample, zoom.samplesPerColumn, columns).values;

    // The block of the level the cache reads at this zoom.
    juce::int64 block = PeakCache::blockSamples;

    while ((double) (block * 2) <= zoom.samplesPerColumn)
        block *= 2;

    for (int k = 0; k < columns; ++k)
    {
        const auto start = (juce::int64) std::floor (zoom.firstSample + k * zoom.samplesPerColumn);
        const auto end = (juce::int64) std::floor (zoom.firstSample + (k + 1) * zoom.samplesPerColumn);
        const auto inner = truePeak (wave, start, end);
        const auto outer = truePeak (wave, start / block * block, (end + block - 1) / block * block);
        ASSERT_GE (peaks[(size_t) k], inner) << "column " << k;
        ASSERT_LE (peaks[(size_t) k], outer) << "column " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, CoarseColumns,
                          ::testing::Values (ZoomCase { "whole_wave", 0.0, (double) (1 << 20) / 500.0 },
                                             ZoomCase { "one_block_a_column", 100000.0, 64.0 },
                                             ZoomCase { "between_levels", 3333.3, 777.7 },
                                             ZoomCase { "past_the_end", 900000.0, 1000.0 },
                                             ZoomCase { "finer_than_a_block", 12345.6, 3.3 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
