#include "SessionFile.h"
#include "SongAnalysis.h"
#include "analysis/MusicSignals.h"
#include "helpers/MessageLoop.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

// The music's analysis kept in the file's session: it comes back whole through the session's
// text, a damaged one is dropped whole (and done again) while the rest of the session is read,
// and the analysis after a load takes a stored one that fits instead of running.

namespace
{
constexpr double rate = 48000.0;

// A 120 BPM grid in 4/4 over `seconds`, beats on the half second from 0.25 s.
MusicAnalysis steadyAnalysis (double seconds)
{
    MusicAnalysis found;
    found.bpm = 120.0;
    found.meter = 4;
    found.beatConfidence = 0.8123456;

    for (int k = 0; 0.25 + 0.5 * k < seconds; ++k)
    {
        found.beats.push_back (0.25 + 0.5 * k + 1e-7 * k); // a little off the microsecond grid
        if (k % 4 == 0)
            found.downbeats.push_back (found.beats.back());
    }

    found.key = MusicKey { 9, true };
    found.keyConfidence = 0.61;
    found.tuningCents = -12.34567;
    return found;
}

Session sessionWith (const std::optional<StoredAnalysis>& analysis)
{
    Session session;
    session.addLoop ({ 1.0, 2.0 }, "Verse");
    session.analysis = analysis;
    return session;
}
} // namespace

TEST (StoredAnalysis, ComesBackWholeThroughTheSessionText)
{
    const auto grid = BeatGrid::steady (100.0, 0.4, 30.0, 3);
    StoredAnalysis::Grid handMade;
    handMade.meter = 3;

    for (const auto& beat : grid.getBeats())
    {
        handMade.beats.push_back (beat.seconds);
        if (beat.beat == 1 && beat.bar > 0)
            handMade.downbeats.push_back (beat.seconds);
    }

    for (const auto& stored :
         { StoredAnalysis::of (steadyAnalysis (30.0), {}), StoredAnalysis::of (steadyAnalysis (30.0), handMade),
           StoredAnalysis::of (MusicAnalysis {}, {}) })
    {
        ASSERT_TRUE (stored.has_value());
        const auto reading = SessionFile::fromText (SessionFile::toText (sessionWith (stored)));
        ASSERT_TRUE (reading.session.has_value()) << reading.failure;
        EXPECT_EQ (reading.session->analysis, stored);
        EXPECT_TRUE (reading.leftOut.isEmpty()) << reading.leftOut.joinIntoString (", ");
    }

    // Kept to the microsecond: what was found differs from what is kept by less than that.
    const auto kept = StoredAnalysis::of (steadyAnalysis (30.0), {});
    EXPECT_NEAR (kept->found.beats[40], steadyAnalysis (30.0).beats[40], 0.5e-6);
}

TEST (StoredAnalysis, AFileWithMoreBeatsThanASessionKeepsIsNotKept)
{
    EXPECT_FALSE (StoredAnalysis::of (steadyAnalysis (0.5 * (StoredAnalysis::mostBeats + 10)), {}).has_value());
}

struct DamagedAnalysis
{
    const char* name;
    const char* from; // replaced in the stored text ...
    const char* to;   // ... by this
};

class DamagedStoredAnalysis : public ::testing::TestWithParam<DamagedAnalysis>
{};

// Every way a stored analysis can be wrong leaves the session without one, says nothing about it
// (it is done again) and keeps the rest of the session.
TEST_P (DamagedStoredAnalysis, IsDroppedWholeAndTheSessionKept)
{
    const auto stored = StoredAnalysis::of (steadyAnalysis (10.0), {});
    auto text = SessionFile::toText (sessionWith (stored));
    const auto& row = GetParam();
    ASSERT_TRUE (text.contains (row.from)) << text;
    text = text.replace (row.from, row.to);

    const auto reading = SessionFile::fromText (text);
    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    EXPECT_FALSE (reading.session->analysis.has_value());
    EXPECT_EQ (reading.session->loops.size(), 1u);
    EXPECT_TRUE (reading.leftOut.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Texts, DamagedStoredAnalysis,
    ::testing::Values (DamagedAnalysis { "Absent", "\"analysis\": {", "\"notes\": {" },
                       DamagedAnalysis { "AnotherAnalyser", "\"version\": 1", "\"version\": 2" },
                       DamagedAnalysis { "BeatsGoingBack", "[0.25, 0.75", "[0.75, 0.25" },
                       DamagedAnalysis { "ADownbeatOffTheBeats", "\"downbeats\": [0.25", "\"downbeats\": [0.3" },
                       DamagedAnalysis { "NoBeatsForATempo", "\"beats\": [", "\"beats\": \"none\", \"x\": [" },
                       DamagedAnalysis { "ANegativeTime", "[0.25,", "[-0.25," },
                       DamagedAnalysis { "NoMeter", "\"meter\": 4", "\"metre\": 4" },
                       DamagedAnalysis { "TuningOutOfReach", "\"tuning\": -12.3457", "\"tuning\": -80" },
                       DamagedAnalysis { "ATonicBeyondB", "\"tonic\": 9", "\"tonic\": 12" },
                       DamagedAnalysis { "AConfidenceAsText", "\"keyConfidence\": 0.61", "\"keyConfidence\": \"high\"" },
                       DamagedAnalysis { "NotAnObject", "\"analysis\": {", "\"analysis\": 7, \"notes\": {" }),
    [] (const auto& info) { return std::string (info.param.name); });

class StoredSongAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player.setOutputSampleRate (rate);
        ASSERT_TRUE (WavFiles::write (file, MusicSignals::pulse (2, rate, 10.0, 120.0, 4), rate));
        music.setStoredLookup ([this] (const juce::File& f) { return f == file ? stored : std::nullopt; });
    }

    void load()
    {
        player.load (file);
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return player.hasWave() && ! player.isLoading(); }));
    }

    TempFolder temp;
    juce::File file = temp / "pulse.wav";
    std::optional<StoredAnalysis> stored;
    Player player;
    SongAnalysis music { player };
};

TEST_F (StoredSongAnalysisTest, AStoredAnalysisThatFitsIsTakenAndNoneRuns)
{
    stored = StoredAnalysis::of (steadyAnalysis (10.0), {});
    load();
    EXPECT_FALSE (music.isAnalysing());
    ASSERT_TRUE (music.getAnalysis().has_value());
    EXPECT_EQ (music.toStore(), stored);
    ASSERT_TRUE (music.getGrid().has_value());
    EXPECT_EQ (music.getGrid()->getBeats().front().seconds, stored->found.beats.front());
}

TEST_F (StoredSongAnalysisTest, AHandMadeGridComesBackAsItWasSet)
{
    stored = StoredAnalysis::of (steadyAnalysis (10.0), {});
    load();
    music.setGrid (music.getGrid()->halved().withMeter (3).withBarsOneBeatLater());
    const auto handMade = *music.getGrid();
    stored = music.toStore();
    ASSERT_TRUE (stored.has_value() && stored->handMade.has_value());

    load();
    EXPECT_FALSE (music.isAnalysing());
    ASSERT_TRUE (music.getGrid().has_value());
    EXPECT_EQ (*music.getGrid(), handMade);
    EXPECT_EQ (music.toStore(), stored);
}

TEST_F (StoredSongAnalysisTest, OneThatDoesNotFitTheFileIsDoneAgain)
{
    // Beats past the 10 s file: the analysis of a longer file under this file's name.
    stored = StoredAnalysis::of (steadyAnalysis (30.0), {});
    load();
    EXPECT_TRUE (music.isAnalysing());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return music.getAnalysis().has_value(); }, 120000));
    ASSERT_TRUE (music.getGrid().has_value());
    EXPECT_LT (music.getAnalysis()->beats.back(), 10.0);
}
