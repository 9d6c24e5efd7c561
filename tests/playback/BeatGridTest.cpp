/*
 * Checks BeatGrid against a single hand-built grid: bar.beat position strings, snapping, bar
 * loops, stepping by beats, the hand corrections that rescale, shift or re-meter a grid, and a
 * steady grid built from a tempo and one downbeat. Each expected number follows from the 0.5 s
 * spacing and the downbeat at 2.0 s, so every row can be checked by hand. An analysis without a
 * tempo must give no grid at all.
 */
#include "BeatGrid.h"

#include <gtest/gtest.h>

// A grid counted in bars, snapping to it and bar loops on it, at a known tempo: 120 BPM (a beat
// every 0.5 s) in 4/4 with a pickup of two beats, beats from 1.0 s to 31.0 s, the first downbeat
// at 2.0 s.

namespace
{
BeatGrid knownGrid()
{
    std::vector<double> beats, downbeats;

    // Indices k = 0 to 60 give 61 beats; k = 2, 6, 10, … 58 are the downbeats, at 2.0, 4.0, … 30.0
    // s.
    for (int k = 0; k <= 60; ++k)
    {
        beats.push_back (1.0 + 0.5 * k);

        if (k >= 2 && (k - 2) % 4 == 0)
            downbeats.push_back (beats.back());
    }

    return BeatGrid (beats, downbeats, 4);
}

TEST (BeatGrid, CountsBarsFromTheFirstDownbeat)
{
    const auto grid = knownGrid();
    EXPECT_DOUBLE_EQ (grid.getBpm(), 120.0);
    EXPECT_EQ (grid.barsAndBeats (0.5), "") << "before the first beat";
    EXPECT_EQ (grid.barsAndBeats (1.0), "0.3") << "the pickup ends bar 0";
    // A position takes the beat at or before it, not the nearest: 1.7 s follows the beat at 1.5 s,
    // which is beat 4 of bar 0.
    EXPECT_EQ (grid.barsAndBeats (1.7), "0.4");
    EXPECT_EQ (grid.barsAndBeats (2.0), "1.1");
    EXPECT_EQ (grid.barsAndBeats (3.9), "1.4");
    // 31.0 s is 58 beats after bar 1, that is 14 bars and 2 beats, so bar 15, beat 3.
    EXPECT_EQ (grid.barsAndBeats (31.0), "15.3");
    // Beats go on every 0.5 s, and 32.0 s is 60 beats after 2.0 s.
    EXPECT_EQ (grid.barsAndBeats (32.2), "16.1") << "counted on past the last beat";
}

struct SnapCase
{
    const char* name;
    double seconds;
    BeatGrid::Snap snap;
    double expected;
};

class GridSnap : public ::testing::TestWithParam<SnapCase>
{};

TEST_P (GridSnap, LandsOnTheNearestBeatOrBar)
{
    EXPECT_DOUBLE_EQ (knownGrid().snap (GetParam().seconds, GetParam().snap), GetParam().expected);
}

// Snapping to a bar takes the nearest downbeat (2.9 s is 0.9 s from 2.0 s but 1.1 s from 4.0 s),
// and the grid extends in both directions, giving a beat at 0.5 s and a bar at 34.0 s.
INSTANTIATE_TEST_SUITE_P (Table, GridSnap,
                          ::testing::Values (SnapCase { "off", 3.33, BeatGrid::Snap::off, 3.33 },
                                             SnapCase { "beat_below", 3.2, BeatGrid::Snap::beat, 3.0 },
                                             SnapCase { "beat_above", 3.3, BeatGrid::Snap::beat, 3.5 },
                                             SnapCase { "bar_back", 2.9, BeatGrid::Snap::bar, 2.0 },
                                             SnapCase { "bar_on", 3.1, BeatGrid::Snap::bar, 4.0 },
                                             SnapCase { "bar_in_the_pickup", 1.2, BeatGrid::Snap::bar, 2.0 },
                                             SnapCase { "beat_before_the_grid", 0.3, BeatGrid::Snap::beat, 0.5 },
                                             SnapCase { "bar_past_the_grid", 33.5, BeatGrid::Snap::bar, 34.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct BarsCase
{
    const char* name;
    double from;
    int count;
    double start, end;
};

class BarLoops : public ::testing::TestWithParam<BarsCase>
{};

TEST_P (BarLoops, StartAtTheBarOfThePositionAndLastWholeBars)
{
    const auto [start, end] = knownGrid().bars (GetParam().from, GetParam().count);
    EXPECT_DOUBLE_EQ (start, GetParam().start);
    EXPECT_DOUBLE_EQ (end, GetParam().end);
}

// A loop starts at the bar containing the position and spans count bars of 2.0 s each, so 29.0 s
// with 8 bars gives 28.0 to 44.0 s, and the pickup's bar 0 reaches back to 0.0 s.
INSTANTIATE_TEST_SUITE_P (Table, BarLoops,
                          ::testing::Values (BarsCase { "one_bar_mid_bar", 4.7, 1, 4.0, 6.0 },
                                             BarsCase { "four_bars_on_a_downbeat", 6.0, 4, 6.0, 14.0 },
                                             BarsCase { "eight_bars_past_the_end", 29.0, 8, 28.0, 44.0 },
                                             BarsCase { "from_the_pickup", 1.2, 2, 0.0, 4.0 },
                                             BarsCase { "before_the_first_beat", 0.2, 1, 0.0, 2.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BeatGrid, StepsByBeatsFromTheNearestOne)
{
    const auto grid = knownGrid();
    // The nearest beat to 3.1 s is 3.0 s, so one step up gives 3.5 s and one step down 2.5 s.
    EXPECT_DOUBLE_EQ (grid.beatFrom (3.1, 1), 3.5);
    EXPECT_DOUBLE_EQ (grid.beatFrom (3.1, -1), 2.5);
    EXPECT_DOUBLE_EQ (grid.beatFrom (31.0, 2), 32.0) << "on at the grid's tempo";
}

TEST (BeatGrid, ABeatTrackWithoutATempoHasNoGrid)
{
    MusicAnalysis none;
    // Beats are given, but the tempo is left unset.
    none.beats = { 1.0, 2.0, 3.0 };
    EXPECT_FALSE (BeatGrid::fromAnalysis (none).has_value()) << "no bpm: no steady beat was found";
}
} // namespace

namespace
{
// The corrections a user makes to a detected grid, on the known grid (120 BPM, bar 1 at 2.0 s).
TEST (BeatGrid, CorrectionsByHandRecountTheSameMusic)
{
    const auto grid = knownGrid();

    const auto doubled = grid.doubled();
    EXPECT_DOUBLE_EQ (doubled.getBpm(), 240.0);
    // Doubling puts beats 0.25 s apart, so 3.3 s snaps to 3.25 s, 0.05 s away, rather than to 3.5
    // s.
    EXPECT_DOUBLE_EQ (doubled.snap (3.3, BeatGrid::Snap::beat), 3.25);
    EXPECT_EQ (doubled.barsAndBeats (2.0), "1.1") << "bar 1 stays";

    const auto halved = grid.halved();
    EXPECT_DOUBLE_EQ (halved.getBpm(), 60.0);
    // Halving keeps every other beat, including those on downbeats, so 3.0 s remains while 2.5 s
    // is gone.
    EXPECT_DOUBLE_EQ (halved.snap (2.9, BeatGrid::Snap::beat), 3.0) << "the downbeats' beats stay";
    EXPECT_EQ (halved.barsAndBeats (2.0), "1.1");

    // Bar 1 moves from 2.0 s to 2.5 s, so 2.0 s becomes beat 4 of bar 0, and the bar holding 5.0 s
    // starts at 4.5 s.
    const auto later = grid.withBarsOneBeatLater();
    EXPECT_EQ (later.barsAndBeats (2.5), "1.1");
    EXPECT_EQ (later.barsAndBeats (2.0), "0.4");
    EXPECT_DOUBLE_EQ (later.bars (5.0, 1).first, 4.5);

    // Bar 1 stays at 2.0 s, and bars of 1.5 s put bar 2 at 3.5 s; two bars from there end at 6.5
    // s.
    const auto waltz = grid.withMeter (3);
    EXPECT_EQ (waltz.getMeter(), 3);
    EXPECT_EQ (waltz.barsAndBeats (3.5), "2.1") << "bars of three beats from bar 1";
    EXPECT_DOUBLE_EQ (waltz.bars (3.6, 2).second, 6.5);
}

TEST (BeatGrid, ASteadyGridRunsThroughItsDownbeat)
{
    const auto grid = BeatGrid::steady (100.0, 7.0, 30.0, 3);
    EXPECT_NEAR (grid.getBpm(), 100.0, 1.0e-9);
    // Bars of 1.8 s counted from the start, in step with 7.0 s: bar 1 at 1.6 s, 7.0 s starts bar 4.
    EXPECT_EQ (grid.barsAndBeats (7.0), "4.1");
    // Adding 1.8 s, one bar of three 0.6 s beats, moves from bar 4 to bar 5.
    EXPECT_EQ (grid.barsAndBeats (7.0 + 3 * 0.6), "5.1");
    EXPECT_EQ (grid.barsAndBeats (1.65), "1.1");
    // 7.0 − 6.6 = 0.4 s is the earliest beat of that series at or after zero.
    EXPECT_NEAR (grid.getBeats().front().seconds, 7.0 - 11 * 0.6, 1.0e-9) << "back to the start";
}
} // namespace
