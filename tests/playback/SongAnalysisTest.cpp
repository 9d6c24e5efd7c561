#include "SongAnalysis.h"
#include "analysis/MusicSignals.h"
#include "helpers/MessageLoop.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

// The analysis that follows every load: on its own thread, cancelled by the next file or by the
// user, and what it found handed over on the message thread.

namespace
{
constexpr double rate = 48000.0;

struct Changes final : SongAnalysis::Listener
{
    void analysisChanged() override { ++count; }
    int count = 0;
};

class SongAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player.setOutputSampleRate (rate);
        music.addListener (&changes);
    }

    void TearDown() override { music.removeListener (&changes); }

    juce::File pulse (const char* name, double seconds, double bpm)
    {
        const auto file = temp / name;
        EXPECT_TRUE (WavFiles::write (file, MusicSignals::pulse (2, rate, seconds, bpm, 4), rate));
        return file;
    }

    bool waitForAnalysis()
    {
        return MessageLoop::waitUntil ([this] { return music.getAnalysis().has_value(); }, 120000);
    }

    TempFolder temp;
    Player player;
    SongAnalysis music { player };
    Changes changes;
};

TEST_F (SongAnalysisTest, FindsTheGridAfterALoadWithoutDelayingIt)
{
    player.load (pulse ("pulse.wav", 20.0, 120.0));
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return player.hasWave() && ! player.isLoading(); }));
    EXPECT_TRUE (music.isAnalysing()) << "the load is reported before the analysis ends";

    ASSERT_TRUE (waitForAnalysis());
    EXPECT_FALSE (music.isAnalysing());
    ASSERT_TRUE (music.getGrid().has_value());
    // 2 %: the tracker's tempo on a steady generated pulse; a grid at a wrong rate or from another
    // file is off by far more.
    EXPECT_NEAR (music.getGrid()->getBpm(), 120.0, 2.4);
    EXPECT_GE (changes.count, 2) << "listeners hear the start and the end";
}

TEST_F (SongAnalysisTest, ANewFileCancelsTheAnalysisOfTheLastOne)
{
    player.load (pulse ("long.wav", 120.0, 150.0));
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return music.isAnalysing(); }));

    player.load (pulse ("short.wav", 15.0, 90.0));
    EXPECT_FALSE (music.isAnalysing()) << "the load's start cancels the running analysis";
    ASSERT_TRUE (waitForAnalysis());
    ASSERT_TRUE (music.getGrid().has_value());
    // 2 % as above; 150 BPM (the cancelled file) or a half or double of either is far outside it.
    EXPECT_NEAR (music.getGrid()->getBpm(), 90.0, 1.8);
}

TEST_F (SongAnalysisTest, TheUserCanCancelIt)
{
    player.load (pulse ("long.wav", 120.0, 150.0));
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return music.isAnalysing(); }));
    const auto before = changes.count;

    music.cancel();
    EXPECT_FALSE (music.isAnalysing());
    EXPECT_EQ (changes.count, before + 1);
    ASSERT_TRUE (MessageLoop::drain());
    EXPECT_FALSE (music.getAnalysis().has_value()) << "a cancelled analysis leaves nothing behind";
}

TEST_F (SongAnalysisTest, SilenceHasNoGrid)
{
    const auto file = temp / "silence.wav";
    ASSERT_TRUE (WavFiles::write (file, MusicSignals::silence (2, rate, 10.0), rate));
    player.load (file);
    ASSERT_TRUE (waitForAnalysis());
    EXPECT_FALSE (music.getAnalysis()->hasGrid());
    EXPECT_FALSE (music.getGrid().has_value()) << "no grid is invented";
}
} // namespace
