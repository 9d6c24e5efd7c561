#include "Player.h"
#include "helpers/SmallDisk.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>

// The player without a window, as the app and velmar-render use it: loads and renders run on
// threads of their own, report back on the message thread, can be cancelled, and never leave the
// player half changed.

namespace
{
constexpr double rate = 48000.0;

// What the player reported, in order, with the message loop run until the awaited report came.
struct Reports final : Player::Listener
{
    void loadStarted (const juce::File& file) override { events.add ("started " + file.getFileName()); }

    void loadFinished (const juce::File& file, const juce::Result& result) override
    {
        events.add ((result.wasOk() ? "loaded " : "failed " + result.getErrorMessage() + " ") + file.getFileName());
    }

    void renderFinished (const juce::File& file, const juce::Result& result) override
    {
        events.add ((result.wasOk() ? "rendered " : "render " + result.getErrorMessage() + " ") + file.getFileName());
    }

    bool waitFor (const juce::String& event, int timeoutMs = 60000)
    {
        for (int waited = 0; ! events.contains (event) && waited < timeoutMs; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return events.contains (event);
    }

    juce::StringArray events;
};

float blockPeak (Player& player, float fill)
{
    juce::AudioBuffer<float> block (2, 512);

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (block.getWritePointer (channel), fill, 512);

    player.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    return block.getMagnitude (0, 512);
}
} // namespace

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player.setOutputSampleRate (rate);
        player.addListener (&reports);
    }

    void TearDown() override { player.removeListener (&reports); }

    juce::File tone (const char* name, double seconds)
    {
        return ToneFiles::write (temp / name, 2, rate, { { 480.0, seconds } });
    }

    TempFolder temp;
    Player player;
    Reports reports;
};

TEST_F (PlayerTest, LoadsInTheBackgroundTheSameWaveAsALoadOnTheCallingThread)
{
    const auto file = tone ("a.wav", 3.0);
    player.load (file);
    EXPECT_TRUE (player.isLoading()) << "load returns before the file is decoded";
    ASSERT_TRUE (reports.waitFor ("loaded a.wav"));
    EXPECT_EQ (reports.events[0], "started a.wav");
    EXPECT_FALSE (player.isLoading());
    EXPECT_EQ (player.getCurrentFile(), file);

    Player direct;
    direct.setOutputSampleRate (rate);
    ASSERT_TRUE (direct.loadNow (file).wasOk());
    ASSERT_EQ (player.getLength(), direct.getLength());

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (WavFiles::maxDifference (player.getWave(), channel, direct.getWave(), channel), 0.0f);
}

TEST_F (PlayerTest, ACancelledLoadLeavesThePreviousFilePlayable)
{
    const auto first = tone ("first.wav", 0.5);
    ASSERT_TRUE (player.loadNow (first).wasOk());

    player.load (tone ("long.wav", 60.0));
    player.cancelLoad();

    ASSERT_TRUE (reports.waitFor ("failed cancelled long.wav"));
    EXPECT_FALSE (player.isLoading());
    EXPECT_EQ (player.getCurrentFile(), first);
    EXPECT_EQ (player.getLength(), 24000);

    player.play();
    ASSERT_EQ (player.getState(), WaveToVelmar::playing);
    float loudest = 0.0f;

    for (int b = 0; b < 20; ++b)
        loudest = juce::jmax (loudest, blockPeak (player, 0.0f));

    EXPECT_GT (loudest, 0.1f) << "the first file still plays";
}

TEST_F (PlayerTest, ASecondLoadReplacesOneStillRunning)
{
    player.load (tone ("long.wav", 60.0));
    player.load (tone ("short.wav", 0.25));

    // The replaced load's thread is gone before the second starts, so anything it could still
    // report would have come before the second's report.
    ASSERT_TRUE (reports.waitFor ("loaded short.wav"));
    EXPECT_FALSE (reports.events.contains ("loaded long.wav"));
    EXPECT_EQ (player.getCurrentFile().getFileName(), "short.wav");
    EXPECT_EQ (player.getLength(), 12000);
}

TEST_F (PlayerTest, AFileThatCannotBeReadIsReportedWithItsReason)
{
    ASSERT_TRUE (player.loadNow (tone ("good.wav", 0.25)).wasOk());
    const auto text = temp / "notes.wav";
    ASSERT_TRUE (text.replaceWithText ("not sound"));

    player.load (text);
    ASSERT_TRUE (reports.waitFor ("failed not an audio file in a format that can be read notes.wav"));
    EXPECT_EQ (player.getCurrentFile().getFileName(), "good.wav");
    EXPECT_EQ (player.getLength(), 12000);
}

TEST_F (PlayerTest, TheDevicePlaysSilenceWhileARenderRunsAndPlaysAgainAfterIt)
{
    ASSERT_TRUE (player.loadNow (tone ("long.wav", 20.0)).wasOk());
    player.setLooping (true);
    player.play();
    ASSERT_GT (blockPeak (player, 0.0f), 0.0f);

    const auto target = temp / "out.wav";
    ASSERT_TRUE (player.startRender (target).wasOk());
    ASSERT_TRUE (player.isRendering());

    // Whatever the device handed in, a block during the render comes back silent.
    EXPECT_EQ (blockPeak (player, 0.7f), 0.0f);
    player.play(); // the transport does not move while the render owns the adapter
    EXPECT_EQ (blockPeak (player, 0.7f), 0.0f);

    ASSERT_TRUE (reports.waitFor ("rendered out.wav"));
    EXPECT_FALSE (player.isRendering());
    EXPECT_EQ (player.getState(), WaveToVelmar::stopped);
    EXPECT_TRUE (WavFiles::read (target).valid);

    player.play();
    float loudest = 0.0f;

    for (int b = 0; b < 20; ++b)
        loudest = juce::jmax (loudest, blockPeak (player, 0.0f));

    EXPECT_GT (loudest, 0.1f) << "the adapter is back with the device";
}

TEST_F (PlayerTest, ACancelledRenderLeavesNoFileBehindAndAnExistingOneUntouched)
{
    ASSERT_TRUE (player.loadNow (tone ("long.wav", 60.0)).wasOk());
    const auto target = temp / "out.wav";
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));

    ASSERT_TRUE (player.startRender (target).wasOk());
    player.cancelRender();

    ASSERT_TRUE (reports.waitFor ("render cancelled out.wav"));
    EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 2)
        << "the tone and the earlier render, no temporary";
    EXPECT_EQ (player.getState(), WaveToVelmar::stopped);
}

// "Save output" on a disk that runs full part way: the reason, the earlier file as it was, and no
// temporary left behind (a full disk cut renders short while they were reported as saved).
TEST_F (PlayerTest, ARenderOnAFullDiskSaysWhyAndLeavesTheEarlierFileUntouched)
{
    SmallDisk disk;

    if (! disk.mounted())
        GTEST_SKIP() << disk.refusal();

    // 20 s of stereo at 48 kHz in 16 bits: 3.8 MB, which the 2 MB disk cannot hold.
    ASSERT_TRUE (player.loadNow (tone ("long.wav", 20.0)).wasOk());
    const auto target = disk / "out.wav";
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));

    ASSERT_TRUE (player.startRender (target).wasOk());
    const auto expected = "render " + target.getFullPathName() + ": writing failed (is the disk full?) out.wav";
    EXPECT_TRUE (reports.waitFor (expected)) << reports.events.joinIntoString ("; ");
    EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    EXPECT_EQ (disk.filesBesidesTheFill(), juce::StringArray ("out.wav")) << "no temporary stays";
}

// A file far louder than full scale (a float file's gain, within what loading holds) is clipped
// before the device: the output never passes full scale, and still plays at full scale.
TEST_F (PlayerTest, TheDeviceNeverGetsMoreThanFullScale)
{
    const auto loud = temp / "loud.wav";
    ASSERT_TRUE (WavFiles::write (loud, ToneFiles::tones (2, rate, { { 480.0, 2.0 } }, 8.0f), rate, 32));
    ASSERT_TRUE (player.loadNow (loud).wasOk());
    player.prepareToPlay (512, rate);
    player.play();

    float loudest = 0.0f;

    for (int b = 0; b < 40; ++b)
        loudest = juce::jmax (loudest, blockPeak (player, 0.0f));

    EXPECT_EQ (loudest, 1.0f) << "an 8-fold tone reaches full scale and no further";
}

// With a device running, a pause, a stop or a seek fades the block in flight out to exact silence
// instead of cutting it, and sound that starts again fades in.
enum class Halt
{
    pause,
    stop,
    seek
};

class PlayerFades : public PlayerTest, public ::testing::WithParamInterface<Halt>
{};

TEST_P (PlayerFades, HaltsFadeOutAndTheNextSoundFadesIn)
{
    // 1 kHz: every 48 samples hold a whole cycle, so a stretch's loudness does not depend on phase.
    ASSERT_TRUE (player.loadNow (ToneFiles::write (temp / "tone.wav", 2, rate, { { 1000.0, 2.0 } })).wasOk());
    player.prepareToPlay (512, rate);
    player.play();

    juce::AudioBuffer<float> block (2, 512);
    const juce::AudioSourceChannelInfo info (&block, 0, 512);

    for (int b = 0; b < 20; ++b)
        player.getNextAudioBlock (info);

    const auto halt = GetParam();

    if (halt == Halt::pause)
        player.setPaused (true);
    else if (halt == Halt::stop)
        player.stop();
    else
        player.setStartOrSeek (30000);

    EXPECT_TRUE (player.getNextAudioBlock (info)) << "the block in flight still plays, fading";
    const auto ramp = (int) std::ceil (OutputRamp::rampSeconds * rate);

    // Full level at its start, falling to nothing over the ramp, and exact silence after it.
    EXPECT_GT (block.getRMSLevel (0, 0, 48), 0.25f);
    EXPECT_LT (block.getRMSLevel (0, ramp - 48, 48), 0.1f);
    EXPECT_EQ (block.getMagnitude (0, ramp, 512 - ramp), 0.0f);

    if (halt == Halt::pause)
        player.setPaused (false);
    else if (halt == Halt::stop)
        player.play();

    player.getNextAudioBlock (info);

    // The sound comes back from nothing: quiet over its first 48 samples, full after the ramp.
    EXPECT_LT (block.getRMSLevel (0, 0, 48), 0.1f);
    EXPECT_GT (block.getRMSLevel (0, ramp, 48), 0.25f);
}

INSTANTIATE_TEST_SUITE_P (PlayerTest, PlayerFades, ::testing::Values (Halt::pause, Halt::stop, Halt::seek),
                          [] (const auto& info) {
    return info.param == Halt::pause ? "Pause" : info.param == Halt::stop ? "Stop" : "Seek";
});
