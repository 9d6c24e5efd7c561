#include "AdapterTestSupport.h"
#include "Player.h"
#include "helpers/AllocationCounter.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

using namespace AdapterTestSupport;

namespace
{
TEST (AllocationCounter, SeesHeapBlocksAndOperatorNew)
{
    AllocationCounter::start();
    juce::AudioBuffer<float> buffer (2, 4096);
    auto vector = std::make_unique<std::vector<int>> (100);
    const auto counted = AllocationCounter::stop();

    // Without this the test below could pass because nothing is being counted.
    EXPECT_GE (counted, 3);
}

struct SteadyCase
{
    const char* name;
    float speedControl;
    bool loop;
    bool freezeHalfway;
};

class SteadyRealtimeRender : public ::testing::TestWithParam<SteadyCase>
{};

TEST_P (SteadyRealtimeRender, AllocatesNothing)
{
    const auto& row = GetParam();
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (2, 20000), 48000.0, 48000.0).wasOk());
    adapter.setSpeedControl (row.speedControl);
    adapter.setLooping (row.loop);
    adapter.setPitch (0, 3.0f);
    adapter.setPitch (1, -4.0f);
    adapter.setFormant (0, -2.0f);
    adapter.setMix (0.4f);
    adapter.setTransportState (WaveToVelmar::playing);

    constexpr int blockSize = 512;
    juce::AudioBuffer<float> block (2, blockSize);
    const juce::AudioSourceChannelInfo info (&block, 0, blockSize);

    AllocationCounter::start();

    // 200 blocks of 512 run well past the 20000-sample wave, so a loop wraps several times.
    for (int b = 0; b < 200; ++b)
    {
        if (row.freezeHalfway && b == 100)
            adapter.setFreeze (true);

        adapter.renderNextBlock (info);
    }

    EXPECT_EQ (AllocationCounter::stop(), 0);
    EXPECT_EQ (adapter.getState(), WaveToVelmar::playing);
}

INSTANTIATE_TEST_SUITE_P (Settings, SteadyRealtimeRender,
                          ::testing::Values (SteadyCase { "LoopedForwards", 3.0f, true, false },
                                             SteadyCase { "LoopedBackwards", -20.0f, true, false },
                                             SteadyCase { "FrozenHalfway", 0.0f, true, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
// A stereo ramp of `length` samples, loaded into the player at 48 kHz.
bool loadRamp (Player& player, const TempFolder& temp, int length)
{
    const auto file = temp / "ramp.wav";
    player.setOutputSampleRate (48000.0);
    return WavFiles::write (file, ramp (2, length), 48000.0) && player.loadNow (file).wasOk();
}

// The player's whole audio callback while a stream records: from the first block on, and through
// a device that changes its block size, nothing allocates on the audio thread (the stream's file
// is written by its own thread, which is not counted here).
TEST (PlayerCallback, AllocatesNothingWhileAStreamRecords)
{
    TempFolder temp;
    Player player;
    ASSERT_TRUE (loadRamp (player, temp, 96000));
    player.setPitch (0, 3.0f);
    player.setPitch (1, -4.0f);
    player.setFormant (0, -2.0f);
    player.setMix (0.4f);
    player.setLooping (true);
    ASSERT_TRUE (player.startStream (temp / "stream.wav").wasOk());
    player.play();

    juce::AudioBuffer<float> block (2, 4096);
    int blocks = 0;

    AllocationCounter::start();

    for (const auto blockSize : { 512, 1024, 4096, 256 })
        for (int b = 0; b < 40; ++b, ++blocks)
            EXPECT_TRUE (player.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize)));

    EXPECT_EQ (AllocationCounter::stop(), 0);

    player.stopStream();
    EXPECT_EQ (WavFiles::read (temp / "stream.wav").audio.getNumSamples(), 40 * (512 + 1024 + 4096 + 256))
        << "every block reached the file";
}

// The speed trainer on the audio thread: count-in clicks, passes that end in their tails, gaps,
// restarts at new speeds and wraps, through several passes, and nothing allocates.
TEST (PlayerCallback, AllocatesNothingWhileTheTrainerCountsInPausesAndRestarts)
{
    TempFolder temp;
    Player player;
    ASSERT_TRUE (loadRamp (player, temp, 9600));
    player.setLooping (true);

    TrainerSettings settings;
    settings.gapSeconds = 0.05;
    settings.countInClicks = 2;
    settings.countInBpm = 600.0;
    settings.countInBeforeEachRepeat = true;
    ASSERT_TRUE (player.startTrainer (settings).wasOk());
    player.play();

    juce::AudioBuffer<float> block (2, 512);
    const juce::AudioSourceChannelInfo info (&block, 0, 512);

    AllocationCounter::start();

    // 400 blocks of 512 are about 4 s: the 0.2 s range with its 0.25 s of gap and clicks comes
    // round about eight times.
    for (int b = 0; b < 400; ++b)
        player.getNextAudioBlock (info);

    EXPECT_EQ (AllocationCounter::stop(), 0);
    EXPECT_GE (player.getTrainerProgress().pass, 5) << "the passes really went round";
}
} // namespace
