#include "TapTempo.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Tapped tempo and phase: a steady grid through the taps from the fourth on, in the song's time.

namespace
{
// Taps 0.5 s apart in the song from 10.03 s, each up to 20 ms early or late as a hand taps, at
// `speed` (the wall clock runs slower than the song at a lower speed).
TapTempo tapped (int count, double speed = 1.0)
{
    static const double jitter[] = { 0.012, -0.018, 0.004, 0.02, -0.009, -0.015, 0.007, 0.0 };
    TapTempo taps;

    for (int k = 0; k < count; ++k)
    {
        const auto song = 10.03 + 0.5 * k + jitter[k % 8];
        taps.tap (song, 100.0 + song / speed);
    }

    return taps;
}

TEST (TapTempo, FourTapsOrMoreSetATempoAndBarOneOnTheTaps)
{
    EXPECT_FALSE (tapped (3).grid (60.0, 4).has_value()) << "three taps are not enough";

    for (const auto speed : { 1.0, 0.5 })
    {
        const auto grid = tapped (8, speed).grid (60.0, 4);
        ASSERT_TRUE (grid.has_value());
        // 20 ms of jitter over 3.5 s of taps moves the fitted period by under 1 %.
        EXPECT_NEAR (grid->getBpm(), 120.0, 1.2) << "in the song's time whatever the speed";
        // A bar starts on the line through the taps at the first one: within the jitter of 10.03 s.
        const auto bar = grid->bars (10.1, 1).first;
        EXPECT_NEAR (bar, 10.03, 0.02);
        EXPECT_TRUE (juce::String (grid->barsAndBeats (bar + 0.01)).endsWith (".1"));
        EXPECT_LT (grid->getBeats().front().seconds, 0.5) << "the grid reaches back to the start";
        EXPECT_GT (grid->getBeats().back().seconds, 59.5) << "and on to the end";
    }
}

TEST (TapTempo, APauseStartsANewRun)
{
    auto taps = tapped (6);
    taps.tap (40.0, 200.0);
    EXPECT_EQ (taps.getCount(), 1);
    EXPECT_FALSE (taps.grid (60.0, 4).has_value());
}

TEST (TapTempo, TapsThatDoNotMoveOnGiveNoGrid)
{
    TapTempo taps;

    for (int k = 0; k < 5; ++k)
        taps.tap (3.0, 100.0 + 0.5 * k);

    EXPECT_FALSE (taps.grid (60.0, 4).has_value());
}
} // namespace
