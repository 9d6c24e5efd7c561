#include "AdapterTestSupport.h"
#include "SpeedScale.h"
#include "helpers/EngineDriver.h"
#include "helpers/TestSignals.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace AdapterTestSupport;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> music (int numChannels, int numSamples)
{
    return TestWaves::toBuffer (TestSignals::musicLike (rate, numSamples, numChannels), numChannels);
}

// Offline blocks from the start of a long range, before either engine meets its end.
juce::AudioBuffer<float> firstOfflineBlocks (const juce::AudioBuffer<float>& wave, float pitchA, float pitchB, float mix)
{
    WaveToVelmar adapter;
    EXPECT_TRUE (load (adapter, wave, rate, rate).wasOk());
    adapter.setPitch (0, pitchA);
    adapter.setPitch (1, pitchB);
    adapter.setMix (mix);
    adapter.setTransportState (WaveToVelmar::playing);
    return renderOffline (adapter, 6);
}

struct MixCase
{
    const char* name;
    float pitchA, pitchB, mix;
    float expectedWeight;
};

class MixWeight : public ::testing::TestWithParam<MixCase>
{};

TEST_P (MixWeight, BlendsBIntoAUnlessThePitchesAgreeToThreeDecimals)
{
    const auto& row = GetParam();
    const auto wave = music (2, 48000);

    const auto mixed = firstOfflineBlocks (wave, row.pitchA, row.pitchB, row.mix);
    // Each configuration alone: both engines at its pitch, where the mix has no say.
    const auto aloneA = firstOfflineBlocks (wave, row.pitchA, row.pitchA, row.mix);
    const auto aloneB = firstOfflineBlocks (wave, row.pitchB, row.pitchB, row.mix);

    ASSERT_GT (mixed.getNumSamples(), 0);
    ASSERT_EQ (mixed.getNumSamples(), aloneA.getNumSamples());
    ASSERT_EQ (mixed.getNumSamples(), aloneB.getNumSamples());
    ASSERT_GT (aloneA.getRMSLevel (0, 0, aloneA.getNumSamples()), 0.01f);

    const auto w = row.expectedWeight;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < mixed.getNumSamples(); ++i)
        {
            const auto expected = w * aloneB.getSample (channel, i) + (1.0f - w) * aloneA.getSample (channel, i);
            // Float rounding of the blend only; the wrong weight is off by the whole
            // difference between two pitches.
            ASSERT_NEAR (mixed.getSample (channel, i), expected, 1.0e-6f) << "channel " << channel << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Pitches, MixWeight,
                          ::testing::Values (MixCase { "SameThousandthsPlayAAlone", 3.0004f, 3.0009f, 1.0f, 0.0f },
                                             MixCase { "OneThousandthApartPlayTheMix", 0.0f, 0.001f, 1.0f, 1.0f },
                                             MixCase { "DifferentPitchesBlend", 0.0f, 7.0f, 0.25f, 0.25f },
                                             MixCase { "EqualPitchesIgnoreTheMix", -5.0f, -5.0f, 0.7f, 0.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

// B is heard whenever any of its settings differs from A's, not only its pitch: with the mix at
// B, the output is B's settings alone (here, both configurations given them).
struct DifferenceCase
{
    const char* name;
    std::function<void (WaveToVelmar&, int configuration)> giveBsSetting;
};

class BHeard : public ::testing::TestWithParam<DifferenceCase>
{};

TEST_P (BHeard, WheneverAnyOfItsSettingsDiffersFromAs)
{
    const auto wave = music (2, 48000);
    const auto render = [&] (bool bothLikeB)
    {
        WaveToVelmar adapter;
        EXPECT_TRUE (load (adapter, wave, rate, rate).wasOk());
        GetParam().giveBsSetting (adapter, 1);
        if (bothLikeB)
            GetParam().giveBsSetting (adapter, 0);
        adapter.setMix (1.0f);
        adapter.setTransportState (WaveToVelmar::playing);
        return renderOffline (adapter, 6);
    };
    const auto mixed = render (false), aloneB = render (true);
    const auto plainA = firstOfflineBlocks (wave, 0.0f, 0.0f, 1.0f);

    ASSERT_EQ (mixed.getNumSamples(), aloneB.getNumSamples());
    ASSERT_GT (WavFiles::maxDifference (aloneB, 0, plainA, 0), 0.01f) << "the setting must change the sound";
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (WavFiles::maxDifference (mixed, channel, aloneB, channel), 0.0f) << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P (
    Settings, BHeard,
    ::testing::Values (DifferenceCase { "Formant", [] (WaveToVelmar& a, int c) { a.setFormant (c, 4.0f); } },
                       DifferenceCase { "Part", [] (WaveToVelmar& a, int c) { a.setPart (c, PartSettings::noVoice()); } },
                       DifferenceCase { "Focus", [] (WaveToVelmar& a, int c)
                                        {
    PartSettings focus;
    focus.focusHigh = PartSettings::bassHigh;
    a.setPart (c, focus);
                                       } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (RealtimeRender, AMonoWaveFillsEveryOutputChannel)
{
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, music (1, 48000), rate, rate).wasOk());
    adapter.setTransportState (WaveToVelmar::playing);

    const auto output = renderRealtime (adapter, 4, 480, 20);

    ASSERT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.01f);

    for (int channel = 1; channel < 4; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), output.getSample (0, i))
                << "channel " << channel << " sample " << i;
}

struct BlockCase
{
    const char* name;
    int waveChannels, outputChannels, bigBlock;
    float speedControl, pitch;
};

class DeviceBlocks : public ::testing::TestWithParam<BlockCase>
{};

// However large the device block and however many channels, the sound is the same as the
// one rendered in ordinary small blocks: nothing overflows, nothing is skipped or repeated.
TEST_P (DeviceBlocks, OfAnySizeGiveTheSameSoundAsSmallOnes)
{
    const auto& row = GetParam();
    const auto wave = music (row.waveChannels, 96000);
    constexpr int smallBlock = 480;
    const auto numBlocks = 2;
    const auto total = row.bigBlock * numBlocks;

    const auto render = [&] (int blockSize)
    {
        WaveToVelmar adapter;
        EXPECT_TRUE (load (adapter, wave, rate, rate).wasOk());
        adapter.setLooping (true);
        adapter.setSpeedControl (row.speedControl);
        adapter.setPitch (0, row.pitch);
        adapter.setPitch (1, -row.pitch);
        adapter.setMix (0.5f);
        adapter.setTransportState (WaveToVelmar::playing);
        return renderRealtime (adapter, row.outputChannels, blockSize, (total + blockSize - 1) / blockSize);
    };

    const auto big = render (row.bigBlock);
    const auto small = render (smallBlock);

    ASSERT_GT (big.getRMSLevel (0, 0, total), 0.01f);

    for (int channel = 0; channel < row.outputChannels; ++channel)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (big.getSample (channel, i), small.getSample (channel, i))
                << "channel " << channel << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Shapes, DeviceBlocks,
                          ::testing::Values (BlockCase { "EightChannelsHugeBlocks", 8, 8, 40000, 0.0f, 3.0f },
                                             BlockCase { "EightChannelWaveOnStereoDevice", 8, 2, 13000, 6.0f, -12.0f },
                                             BlockCase { "MonoWaveOnEightChannelDevice", 1, 8, 20000, -18.0f, 5.0f },
                                             // 400 % at two octaves down: engine requests beyond what `scratch` holds.
                                             BlockCase { "RequestsLargerThanScratch", 8, 8, 20000, 24.0f, -24.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (RealtimeRender, RequestsLargerThanScratchAreFedWhole)
{
    constexpr int channels = 8;
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (channels, 60000), rate, rate).wasOk());
    adapter.setSpeedControl (24.0f); // 400 %
    adapter.setPitch (0, -24.0f);
    adapter.setPitch (1, -24.0f);
    adapter.setTransportState (WaveToVelmar::playing);

    renderRealtime (adapter, 2, 512, 8);

    // At 400 % two octaves down an engine asks for 16 input samples per output sample.
    ASSERT_GT (adapter.getEngine (0)->getFramesNeeded(), WaveToVelmar::scratchSize / channels);

    const auto pushed = pushedSamples (*adapter.getEngine (0), channels - 1);
    ASSERT_GT (pushed.size(), 15000u);

    for (size_t i = 0; i < pushed.size(); ++i)
        ASSERT_EQ (pushed[i], adapter.getWave().getSample (channels - 1, (int) i)) << "frame " << i;
}

TEST (RealtimeRender, BAddsNothingPastItsOwnCount)
{
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, music (2, 96000), rate, rate).wasOk());
    adapter.setPitch (0, 0.0f);
    adapter.setPitch (1, 7.0f);
    adapter.setMix (1.0f); // the output is B alone
    adapter.setTransportState (WaveToVelmar::playing);
    renderRealtime (adapter, 2, 512, 8);
    ASSERT_GT (adapter.getBlockB().getRMSLevel (0, 0, 512), 0.01f) << "B's last block is still in blockB";

    // Let the tails play, with engine B drained down to its last 100 frames, so that its next
    // run yields fewer frames than the block while engine A still fills it.
    adapter.setTransportState (WaveToVelmar::finishing);
    adapter.getEngine (0)->flush();
    ASSERT_GE (adapter.getEngine (0)->getOutputAvailable(), 512) << "A's tail fills the whole next block";
    auto& engineB = *adapter.getEngine (1);
    engineB.flush();
    constexpr int leftInB = 100;
    std::vector<float> drained ((size_t) (2 * engineB.getOutputAvailable()));
    ASSERT_GT (engineB.getOutputAvailable(), leftInB);
    ASSERT_EQ (engineB.pullOutput (drained.data(), engineB.getOutputAvailable() - leftInB), VelmarStatus::ok);

    const auto output = renderRealtime (adapter, 2, 512, 1);

    EXPECT_GT (output.getRMSLevel (0, 0, leftInB), 0.0f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = leftInB; i < 512; ++i)
            ASSERT_EQ (output.getSample (channel, i), 0.0f) << "channel " << channel << " sample " << i;
}

//==============================================================================
TEST (OfflineRender, WithLoopOnStillEndsAndLoopIsOnAgainAfterwards)
{
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, music (2, 9600), rate, rate).wasOk());
    adapter.setLooping (true);
    adapter.setTransportState (WaveToVelmar::playing);

    // 9600 samples with the engines' tails take a handful of 2048-sample blocks; a render
    // that loops would use all of them.
    renderOffline (adapter, 100);

    EXPECT_EQ (adapter.getState(), WaveToVelmar::stopped);
    EXPECT_TRUE (adapter.isLooping());
}

struct OfflineCase
{
    const char* name;
    double speedPercent;
    float pitch, formant;
};

class OfflineRanges : public ::testing::TestWithParam<OfflineCase>
{};

// The render is the engine's own output for the range, fed in play order, plus its drained
// tail: the same frames an engine driven directly with those samples gives.
TEST_P (OfflineRanges, AreTheEnginesOutputForTheWholeRangeAndItsTail)
{
    const auto& row = GetParam();
    constexpr int start = 2400, end = 20000, channels = 2;
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, music (channels, 24000), rate, rate).wasOk());
    adapter.setStartOrSeek (start);
    adapter.setRangeEnd (end);
    adapter.setSpeedControl ((float) speedValueForPercent (row.speedPercent));
    adapter.setPitch (0, row.pitch);
    adapter.setPitch (1, row.pitch);
    adapter.setFormant (0, row.formant);
    adapter.setFormant (1, row.formant);
    adapter.setTransportState (WaveToVelmar::playing);

    const auto rendered = renderOffline (adapter, 1000);
    ASSERT_EQ (adapter.getState(), WaveToVelmar::stopped);

    std::vector<float> range;
    for (int i = start; i < end; ++i)
        for (int channel = 0; channel < channels; ++channel)
            range.push_back (adapter.getWave().getSample (channel, i));

    EngineDriver driver ((int) rate, channels);
    driver.engine().setPitchSemitones (row.pitch);
    driver.engine().setFormantSemitones (row.formant);
    driver.engine().setSpeedPercent (adapter.speedPercentForControl (adapter.getSpeedControl()));
    const auto expected = driver.processAll (range);

    ASSERT_EQ ((size_t) rendered.getNumSamples() * channels, expected.size());

    // Output ends where the engine's output ends, however the stretch divides the range.
    const auto stretchedLength = (end - start) * 100.0 / row.speedPercent;
    EXPECT_NEAR (rendered.getNumSamples(), stretchedLength, 0.02 * stretchedLength);

    for (int i = 0; i < rendered.getNumSamples(); ++i)
        for (int channel = 0; channel < channels; ++channel)
            ASSERT_EQ (rendered.getSample (channel, i), expected[(size_t) (i * channels + channel)]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P (Settings, OfflineRanges,
                          ::testing::Values (OfflineCase { "Unchanged", 100.0, 0.0f, 0.0f },
                                             OfflineCase { "SlowerHigherDarker", 80.0, 3.0f, -3.0f },
                                             OfflineCase { "FasterLower", 150.0, -5.0f, 2.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct ShortRangeCase
{
    const char* name;
    int length;
    bool backwards;
};

class ShortRanges : public ::testing::TestWithParam<ShortRangeCase>
{
protected:
    // Renders [5000, 5000 + length) once at 100 % speed (-100 % backwards) with mix 0.5; the
    // adapter must have stopped by itself.
    juce::AudioBuffer<float> render (float pitchA, float pitchB) const
    {
        constexpr int start = 5000;
        const auto& row = GetParam();
        WaveToVelmar adapter;
        EXPECT_TRUE (load (adapter, music (2, 20000), rate, rate).wasOk());
        adapter.setStartOrSeek (start);
        adapter.setRangeEnd (start + row.length);
        adapter.setSpeedControl ((float) speedValueForPercent (row.backwards ? -100.0 : 100.0));
        adapter.setPitch (0, pitchA);
        adapter.setPitch (1, pitchB);
        adapter.setMix (0.5f);
        adapter.setTransportState (WaveToVelmar::playing);

        auto audio = renderOffline (adapter, 100);
        EXPECT_EQ (adapter.getState(), WaveToVelmar::stopped);
        return audio;
    }
};

// Each configuration reads the range to its own end: one finishing never cuts the other short,
// and a backwards read stops at the range start, however the range compares to a block. (A
// backwards read leaves out the start sample itself, and the engine's output may differ from
// its input by a frame.)
TEST_P (ShortRanges, RenderToTheirOwnLengthThroughBothConfigurations)
{
    const auto length = GetParam().length;
    const auto aloneA = render (0.0f, 0.0f);
    const auto aloneB = render (5.0f, 5.0f);
    const auto mixed = render (0.0f, 5.0f);

    EXPECT_NEAR (aloneA.getNumSamples(), length, 2);
    // The mix lasts as long as the longer of its two configurations.
    EXPECT_EQ (mixed.getNumSamples(), juce::jmax (aloneA.getNumSamples(), aloneB.getNumSamples()));
}

INSTANTIATE_TEST_SUITE_P (Lengths, ShortRanges,
                          ::testing::Values (ShortRangeCase { "OneFrame", 1, false },
                                             ShortRangeCase { "OneFrameBackwards", 1, true },
                                             ShortRangeCase { "JustUnderABlock", 2047, false },
                                             ShortRangeCase { "JustUnderABlockBackwards", 2047, true },
                                             ShortRangeCase { "JustOverABlock", 2049, false },
                                             ShortRangeCase { "JustOverABlockBackwards", 2049, true },
                                             ShortRangeCase { "ThreeThousand", 3000, false },
                                             ShortRangeCase { "ThreeThousandBackwards", 3000, true },
                                             ShortRangeCase { "JustOverTwoBlocks", 4097, false },
                                             ShortRangeCase { "JustOverTwoBlocksBackwards", 4097, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
