#include "AdapterTestSupport.h"
#include "StereoImage.h"
#include "helpers/TestSignals.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

using namespace AdapterTestSupport;

// Whether a wave has the stereo image a part picks from, and what the adapter plays when it has
// none: the part's words for the window and velmar-render, and the sound behind them.

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 24000;

// Channels of a tone, each scaled by its gain; -1 gives the out-of-phase channel.
Wave toneWave (const std::vector<float>& gains)
{
    const auto tone = TestSignals::sine (441.0, rate, length, 0.3f);
    return Wave::fromBuffer (TestWaves::toBuffer (TestSignals::interleave (tone, gains), (int) gains.size()));
}

struct ImageCase
{
    const char* name;
    std::vector<float> gains;
    const char* reason; // in the words; empty: the wave has an image
};

class StereoImageOf : public ::testing::TestWithParam<ImageCase>
{};

TEST_P (StereoImageOf, SaysWhyAWaveHasNone)
{
    const auto words = StereoImage::missingImageReason (toneWave (GetParam().gains));
    const juce::String expected (GetParam().reason);

    if (expected.isEmpty())
        EXPECT_TRUE (words.isEmpty()) << words;
    else
        EXPECT_TRUE (words.contains (expected)) << words;
}

INSTANTIATE_TEST_SUITE_P (Waves, StereoImageOf,
                          ::testing::Values (ImageCase { "OneChannel", { 1.0f }, "one channel" },
                                             ImageCase { "IdenticalChannels", { 0.7f, 0.7f }, "the same" },
                                             ImageCase { "ThreeChannels", { 1.0f, 0.5f, 0.2f }, "3 channels" },
                                             ImageCase { "EightChannels", { 1, 1, 1, 1, 1, 1, 1, 1 }, "8 channels" },
                                             ImageCase { "Panned", { 0.8f, 0.6f }, "" },
                                             ImageCase { "OutOfPhase", { 0.7f, -0.7f }, "" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A render's streamed window may begin with silence in both channels: it is judged by its channels
// alone, not taken for a file of identical channels.
TEST (StereoImage, AWaveHeldInPartIsJudgedByItsChannelsAlone)
{
    auto silentStart = Wave::fromBuffer (juce::AudioBuffer<float> (2, length));
    silentStart.placeInWave (0, 10 * length);
    EXPECT_TRUE (StereoImage::missingImageReason (silentStart).isEmpty());

    auto mono = toneWave ({ 1.0f });
    mono.placeInWave (length, 10 * length);
    EXPECT_TRUE (StereoImage::missingImageReason (mono).contains ("one channel"));
}

// Two identical channels are all centre: "no voice" would silence them. Told the wave has no
// image, the adapter plays the part as "all" (the window says why), and keeps the band focus.
TEST (StereoImage, WithoutAnImageTheAdapterPlaysThePartAsAllWithItsFocus)
{
    const auto tone = TestSignals::sine (441.0, rate, 4 * length, 0.3f);
    const auto identical = TestWaves::toBuffer (TestSignals::interleave (tone, { 0.7f, 0.7f }), 2);
    const auto render = [&] (const PartSettings& part, bool hasImage)
    {
        WaveToVelmar adapter;
        EXPECT_TRUE (load (adapter, identical, rate, rate).wasOk());
        adapter.setStereoImage (hasImage);
        adapter.setPart (0, part);
        adapter.setTransportState (WaveToVelmar::playing);
        return renderOffline (adapter, 8);
    };
    auto noVoiceFocused = PartSettings::noVoice();
    noVoiceFocused.focusLow = 2000.0f;
    auto focusOnly = PartSettings();
    focusOnly.focusLow = 2000.0f;

    const auto whole = render ({}, false);
    ASSERT_GT (whole.getRMSLevel (0, 0, whole.getNumSamples()), 0.1f);
    EXPECT_EQ (WavFiles::maxDifference (render (PartSettings::noVoice(), false), 0, whole, 0), 0.0f);
    EXPECT_EQ (WavFiles::maxDifference (render (noVoiceFocused, false), 0, render (focusOnly, false), 0), 0.0f);
    // Believed to have an image, the same wave loses its tone to "no voice": the comparisons
    // above hold because the part was refused, not because it did nothing. A tenth: the engine's
    // fade at the start and end is all that remains.
    const auto removed = render (PartSettings::noVoice(), true);
    EXPECT_LT (removed.getRMSLevel (0, 0, removed.getNumSamples()),
               0.1f * whole.getRMSLevel (0, 0, whole.getNumSamples()));
}
} // namespace
