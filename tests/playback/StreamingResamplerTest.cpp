#include "StreamingResampler.h"

#include <gtest/gtest.h>

#include <random>

// Loading resamples a file chunk by chunk as it decodes. The wave must be exactly what one pass
// of the interpolator over the whole file gives, whatever the chunks: an off-by-one in what a
// chunk may use, a lost leftover or a reset interpolator changes samples.

namespace
{
struct ResampleCase
{
    const char* name;
    double fileRate, outputRate;
    int length;
    std::vector<int> chunkSizes; // used in turn until the input is used up
};

std::vector<float> noise (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> samples ((size_t) length);

    for (auto& sample : samples)
        sample = value (random);

    return samples;
}

// One pass over the whole input, as loading did before it streamed.
std::vector<float> wholePass (const std::vector<float>& input, double ratio)
{
    std::vector<float> output ((size_t) StreamingResampler::outputLengthFor ((juce::int64) input.size(), ratio));
    juce::LagrangeInterpolator interpolator;
    interpolator.reset();
    interpolator.process (ratio, input.data(), output.data(), (int) output.size(), (int) input.size(), 0);
    return output;
}

class ChunkedResampling : public ::testing::TestWithParam<ResampleCase>
{};

TEST_P (ChunkedResampling, GivesTheSamplesOfOnePassOverTheWholeFile)
{
    const auto& row = GetParam();
    const auto ratio = row.fileRate / row.outputRate;
    const auto left = noise (row.length, 1), right = noise (row.length, 2);

    const auto maxChunk = *std::max_element (row.chunkSizes.begin(), row.chunkSizes.end());
    StreamingResampler resampler (2, ratio, maxChunk);
    Wave wave (2); // no room reserved: the wave grows as output arrives

    for (int done = 0, turn = 0; done < row.length; ++turn)
    {
        const auto count = std::min (row.chunkSizes[(size_t) turn % row.chunkSizes.size()], row.length - done);
        const float* chunk[] = { left.data() + done, right.data() + done };
        ASSERT_TRUE (resampler.push (chunk, count, wave));
        done += count;
    }

    ASSERT_TRUE (resampler.finish (wave));

    const auto expectedLeft = wholePass (left, ratio), expectedRight = wholePass (right, ratio);
    ASSERT_EQ (wave.getNumSamples(), (int) expectedLeft.size());

    for (int i = 0; i < wave.getNumSamples(); ++i)
    {
        ASSERT_EQ (wave.asBuffer().getSample (0, i), expectedLeft[(size_t) i]) << "left, sample " << i;
        ASSERT_EQ (wave.asBuffer().getSample (1, i), expectedRight[(size_t) i]) << "right, sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates, ChunkedResampling,
    ::testing::Values (ResampleCase { "Up44100To48000", 44100.0, 48000.0, 200000, { 65536 } },
                       ResampleCase { "Down48000To44100", 48000.0, 44100.0, 200000, { 65536 } },
                       ResampleCase { "EqualRates", 48000.0, 48000.0, 100000, { 4096 } },
                       ResampleCase { "EqualRatesTinyChunks", 44100.0, 44100.0, 5000, { 1, 2, 3, 500 } },
                       ResampleCase { "EqualRatesShorterThanTheDelay", 44100.0, 44100.0, 1, { 65536 } },
                       ResampleCase { "ThreeToOne", 96000.0, 32000.0, 100001, { 4097, 13 } },
                       ResampleCase { "FarUp", 8000.0, 196000.0, 20000, { 1000 } },
                       ResampleCase { "TinyChunks", 44100.0, 48000.0, 5000, { 1, 2, 3, 500 } },
                       ResampleCase { "NearlyEqual", 48048.0, 48000.0, 100000, { 777 } },
                       ResampleCase { "ShorterThanOneChunk", 44100.0, 48000.0, 5, { 65536 } }),
    [] (const auto& info) { return std::string (info.param.name); });

// A render of a range starts the pass at the range: from there on its samples must be the whole
// pass's, which they are only if the interpolator's position and memory are found exactly (one
// rounding of the position on the way changes samples thousands of outputs later).
struct StartCase
{
    const char* name;
    double fileRate, outputRate;
    int length;
    juce::int64 firstOutput;
};

class ResamplingFromAStart : public ::testing::TestWithParam<StartCase>
{};

TEST_P (ResamplingFromAStart, GivesTheWholePassesSamplesFromThere)
{
    const auto& row = GetParam();
    const auto ratio = row.fileRate / row.outputRate;
    const auto input = noise (row.length, 3);
    const auto expected = wholePass (input, ratio);

    const auto start = StreamingResampler::startFor (row.firstOutput, ratio);
    StreamingResampler resampler (1, ratio, 4096, start);
    Wave wave (1);

    for (auto done = start.firstInput; done < row.length;)
    {
        const auto count = (int) std::min ((juce::int64) 4096, row.length - done);
        const float* chunk[] = { input.data() + done };
        ASSERT_TRUE (resampler.push (chunk, count, wave));
        done += count;
    }

    ASSERT_TRUE (resampler.finish (wave));
    ASSERT_EQ (row.firstOutput + wave.getNumSamples(), (juce::int64) expected.size());

    for (int i = 0; i < wave.getNumSamples(); ++i)
        ASSERT_EQ (wave.asBuffer().getSample (0, i), expected[(size_t) (row.firstOutput + i)]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Starts, ResamplingFromAStart,
                          ::testing::Values (StartCase { "EqualRatesAtTheStart", 44100.0, 44100.0, 20000, 0 },
                                             StartCase { "EqualRatesWithinTheDelay", 44100.0, 44100.0, 20000, 1 },
                                             StartCase { "EqualRatesFarIn", 48000.0, 48000.0, 200000, 123457 },
                                             StartCase { "UpWithinTheMemory", 44100.0, 48000.0, 20000, 3 },
                                             StartCase { "UpFarIn", 44100.0, 48000.0, 400000, 398765 },
                                             StartCase { "DownFarIn", 48000.0, 44100.0, 400000, 300001 },
                                             StartCase { "ThreeToOne", 96000.0, 32000.0, 100001, 20000 },
                                             StartCase { "FarUp", 8000.0, 196000.0, 20000, 400000 },
                                             StartCase { "NearlyEqual", 48048.0, 48000.0, 300000, 299000 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
