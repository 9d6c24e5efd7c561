// The analysis of songs from the benchmark's test set, scored against floors taken from the
// benchmark's measured figures: a guard against regressions, not a figure to tune to. The songs
// cover the main dangers: a fast tempo (half-tempo tracking), 3/4, swing, a drifting tempo, an
// intro without drums, sparse piano, a detuned recording, and free time.

#include "BeatScores.h"
#include "GeneratedSongs.h"
#include "MusicAnalyser.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<std::string> songNames { "rock_120",      "rock_180",       "waltz_150", "swing_100",
                                           "drift_100_115", "intro_waltz_96", "piano_064", "detuned_rock_096_m38",
                                           "rubato_chords" };

// Measured beat F-measure on these songs: 0.96 ... 0.99. A grid at half or double tempo scores
// about 0.67, beats 70 ms off score 0: either falls well below.
constexpr double beatFloor = 0.9;
// Measured downbeat F-measure: 0.95 ... 1.0. Bars started on the wrong beat score near 0.
constexpr double downbeatFloor = 0.85;
// The usual tolerance of a tempo estimate.
constexpr double tempoTolerance = 0.04;
// The goal for the tuning estimate; measured errors are 0.1 ... 1.3 cents.
constexpr double tuningToleranceCents = 3.0;

MusicAnalysis analyse (const GeneratedSongs::Song& song)
{
    return *MusicAnalyser::analyse (song.audio.getArrayOfReadPointers(), song.audio.getNumChannels(),
                                    song.audio.getNumSamples(), song.sampleRate);
}

class TestSetScore : public ::testing::TestWithParam<std::string>
{};

TEST_P (TestSetScore, FindsTheGridKeyAndTuningTheSongWasWrittenWith)
{
    std::string failure;
    const auto song = GeneratedSongs::make (GetParam(), failure);
    ASSERT_TRUE (song) << failure;
    const auto found = analyse (*song);

    EXPECT_NEAR (found.tuningCents.value_or (100.0), song->tuningCents, tuningToleranceCents);

    // The free-time song draws its chords at random from I, IV, V and vi: its harmony leaves the
    // key open, and it has no grid to find.
    if (! song->steady)
    {
        EXPECT_FALSE (found.hasGrid()) << "a grid at " << found.bpm.value_or (0.0) << " BPM, confidence "
                                       << found.beatConfidence;
        EXPECT_TRUE (found.beats.empty());
        return;
    }

    ASSERT_TRUE (found.key);
    EXPECT_EQ (found.key->name(), song->key);
    ASSERT_TRUE (found.hasGrid()) << "confidence " << found.beatConfidence;
    EXPECT_GE (beatFMeasure (song->beats, found.beats), beatFloor);
    EXPECT_NEAR (*found.bpm, song->bpm, song->bpm * tempoTolerance);
    EXPECT_EQ (found.meter.value_or (0), song->meter);
    EXPECT_GE (beatFMeasure (song->downbeats, found.downbeats), downbeatFloor);
}

INSTANTIATE_TEST_SUITE_P (Songs, TestSetScore, ::testing::ValuesIn (songNames),
                          [] (const auto& info) { return info.param; });
} // namespace
