/*
 * Checks, through gtest parameter tables, how a WaveToVelmar adapter maps its speed control to a
 * percent and a direction, how transport requests move it between stopped, playing and finishing,
 * and how range edits and seeks are clamped. Each test builds its own adapter. When a wave is
 * needed, it loads a ramp at equal file and device rates through the AdapterTestSupport helpers
 * and sets the range while stopped, before issuing the request under test. Results are read back
 * through the state, flag, range and read-position getters, and read positions 0 and 1 are always
 * checked alike.
 */
#include "AdapterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AdapterTestSupport;

namespace
{
//==============================================================================
struct SpeedCase
{
    // The value handed to speedPercentForControl; the rows run forwards at -12 and above and
    // backwards below it.
    float control;
    float percent;
    bool reverse;
};

class SpeedControlMapping : public ::testing::TestWithParam<SpeedCase>
{};

TEST_P (SpeedControlMapping, GivesPercentAndDirection)
{
    const auto [control, percent, reverse] = GetParam();
    WaveToVelmar adapter;
    // Puts the adapter in the direction opposite to the expected one first, so the checked call
    // must really switch the reverse flag rather than leave it as it was.
    adapter.speedPercentForControl (! reverse ? -24.0f : 0.0f);

    const auto result = adapter.speedPercentForControl (control);

    // The single-precision power of the rounded constant 1.0594631 stays within a few parts
    // in a million of the exact 2^(e/12); a wrong branch or factor is off by percents.
    EXPECT_NEAR (result, percent, percent * 1.0e-5f);
    EXPECT_EQ (adapter.isReverse(), reverse);
}

// Traced through the rows: above zero a unit is a semitone, so 24 gives 2^(24/12) x 100 = 400;
// below zero -6 gives 2^(-12/12) x 100 = 50 and -12 gives 25; past -12 the steps count back from
// -24, so -12.5, which is 11.5 units from -24, gives 2^(-23/12) x 100, about 26.49, and -24 gives
// 100 backwards.
INSTANTIATE_TEST_SUITE_P (Controls, SpeedControlMapping,
                          ::testing::Values (SpeedCase { -24.0f, 100.0f, true },     // backwards at full speed
                                             SpeedCase { -12.5f, 26.486577f, true }, // just past the turn: 2^(-23/12)
                                             SpeedCase { -12.0f, 25.0f, false },     // the turn itself is forwards
                                             SpeedCase { -6.0f, 50.0f, false },      // below zero a unit is two steps
                                             SpeedCase { 0.0f, 100.0f, false }, SpeedCase { 24.0f, 400.0f, false }));

//==============================================================================
enum class Expect
{
    // Either no position check, or the range boundary that both read positions must sit on after
    // the request.
    none,
    rangeStart,
    rangeEnd
};

struct TransportCase
{
    const char* name;
    bool loaded;
    // Sets the start to the wave length, where no range fits, so a play request has to be refused.
    bool emptyRange;
    float speedControl;
    // Plays and renders a few blocks before freeze and pause are set, so finishing and stopping
    // are requested from real playback.
    bool startPlaying;
    bool freeze, paused;
    WaveToVelmar::TransportState request;
    WaveToVelmar::TransportState expectedState;
    bool expectedFreeze, expectedPaused;
    Expect positions;
};

class TransportStates : public ::testing::TestWithParam<TransportCase>
{};

TEST_P (TransportStates, FollowTheTransitionTable)
{
    const auto& row = GetParam();
    constexpr juce::int64 start = 100, end = 8000, length = 10000;
    WaveToVelmar adapter;

    if (row.loaded)
    {
        ASSERT_TRUE (load (adapter, ramp (2, (int) length), 48000.0, 48000.0).wasOk());
        adapter.setRangeEnd (end);
        // A start at the very end of the wave leaves no room for a range.
        adapter.setStartOrSeek (row.emptyRange ? length : start);
    }

    // Speed is set before the request, so a play request already knows its direction and picks its
    // starting boundary from it.
    adapter.setSpeedControl (row.speedControl);

    if (row.startPlaying)
    {
        adapter.setTransportState (WaveToVelmar::playing);
        renderRealtime (adapter, 2, 256, 4);
        ASSERT_EQ (adapter.getState(), WaveToVelmar::playing);
    }

    adapter.setFreeze (row.freeze);
    adapter.setPaused (row.paused);
    // The counter is read after all setup calls, so only the request on the next line is measured.
    const auto changesBefore = adapter.getTransportChanges();

    adapter.setTransportState (row.request);

    EXPECT_EQ (adapter.getState(), row.expectedState);
    EXPECT_EQ (adapter.isFrozen(), row.expectedFreeze);
    EXPECT_EQ (adapter.isPaused(), row.expectedPaused);
    EXPECT_EQ (adapter.getTransportChanges() - changesBefore, 1u)
        << "every request is counted, also one that changes nothing";

    if (row.positions != Expect::none)
    {
        // Forwards play starts at the range start 100, backwards play (control -24) at the range
        // end 8000.
        const auto expected = row.positions == Expect::rangeStart ? start : end;
        EXPECT_EQ (adapter.getReadPosition (0), expected);
        EXPECT_EQ (adapter.getReadPosition (1), expected);
    }
}

using TS = WaveToVelmar::TransportState;

// Rows: with nothing loaded or an empty range, play is refused; finishing from playback keeps the
// state at finishing, but while paused it stops at once and leaves pause set; a stop clears both
// freeze and pause.
INSTANTIATE_TEST_SUITE_P (
    Requests, TransportStates,
    ::testing::Values (TransportCase { "NothingLoadedStaysStopped", false, false, 0.0f, false, false, false,
                                       TS::playing, TS::stopped, false, false, Expect::none },
                       TransportCase { "EmptyRangeStaysStopped", true, true, 0.0f, false, false, false, TS::playing,
                                       TS::stopped, false, false, Expect::none },
                       TransportCase { "ForwardsStartsAtRangeStart", true, false, 0.0f, false, false, false,
                                       TS::playing, TS::playing, false, false, Expect::rangeStart },
                       TransportCase { "BackwardsStartsAtRangeEnd", true, false, -24.0f, false, false, false,
                                       TS::playing, TS::playing, false, false, Expect::rangeEnd },
                       TransportCase { "FinishLetsTailsPlay", true, false, 0.0f, true, true, false, TS::finishing,
                                       TS::finishing, false, false, Expect::none },
                       TransportCase { "FinishWhilePausedStops", true, false, 0.0f, true, true, true, TS::finishing,
                                       TS::stopped, false, true, Expect::none },
                       TransportCase { "StopClearsFreezeAndPause", true, false, 0.0f, true, true, true, TS::stopped,
                                       TS::stopped, false, false, Expect::none }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Transport, PlayAlwaysStartsAtTheBoundaryWithResetEngines)
{
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (1, 20000), 48000.0, 48000.0).wasOk());
    adapter.setStartOrSeek (300);
    adapter.setTransportState (WaveToVelmar::playing);
    renderRealtime (adapter, 1, 512, 10);
    // Playback must have moved past the start, so the checks below show that the play request
    // rewinds rather than merely not moving.
    ASSERT_GT (adapter.getReadPosition (0), 300);

    adapter.setTransportState (WaveToVelmar::stopped);
    // Play after stop restarts both positions from the range start 300, not from where playback
    // stopped.
    adapter.setTransportState (WaveToVelmar::playing);

    EXPECT_EQ (adapter.getReadPosition (0), 300);
    EXPECT_EQ (adapter.getReadPosition (1), 300);
    // A reset engine first asks for two transform lengths (2 x 1024 at 48 kHz).
    EXPECT_EQ (adapter.getEngine (0)->getFramesNeeded(), 2048);
    EXPECT_EQ (adapter.getEngine (1)->getFramesNeeded(), 2048);
}

//==============================================================================
enum class Call
{
    startOrSeek,
    rangeEnd
};

struct RangeCase
{
    const char* name;
    bool playing;
    Call call;
    juce::int64 value;
    juce::int64 expectedStart, expectedEnd;
    juce::int64 expectedPosition; // -1: the positions are not touched
};

class RangeAndSeek : public ::testing::TestWithParam<RangeCase>
{};

TEST_P (RangeAndSeek, FollowTheRangeRules)
{
    const auto& row = GetParam();
    // After a load the range is 0 to 10000; the start is set before the end, so 3000 lies below
    // the old end and 8000 above the new start, and neither setup edit is bent by the rules under
    // test.
    constexpr juce::int64 length = 10000, start = 3000, end = 8000;
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (1, (int) length), 48000.0, 48000.0).wasOk());
    adapter.setStartOrSeek (start);
    adapter.setRangeEnd (end);
    ASSERT_EQ (adapter.getRangeStart(), start);
    ASSERT_EQ (adapter.getRangeEnd(), end);

    // While playing, setStartOrSeek moves the read positions instead of editing the range start,
    // as the last two rows show.
    if (row.playing)
        adapter.setTransportState (WaveToVelmar::playing);

    const auto positionBefore = adapter.getReadPosition (0);

    if (row.call == Call::startOrSeek)
        adapter.setStartOrSeek (row.value);
    else
        adapter.setRangeEnd (row.value);

    EXPECT_EQ (adapter.getRangeStart(), row.expectedStart);
    EXPECT_EQ (adapter.getRangeEnd(), row.expectedEnd);

    // Rows with -1 expect the positions read just before the edit.
    const auto expectedPosition = row.expectedPosition < 0 ? positionBefore : row.expectedPosition;
    EXPECT_EQ (adapter.getReadPosition (0), expectedPosition);
    EXPECT_EQ (adapter.getReadPosition (1), expectedPosition);
}

// Traced: an end below start 3000 becomes 3001, an end equal to the start is ignored, and ends
// clamp to the length 10000; a start at or past end 8000 pushes the end to start + 1, except at
// 10000 where the end stays; starts clamp to 0; seeks while playing clamp to 10000 and leave the
// range alone.
INSTANTIATE_TEST_SUITE_P (
    Edits, RangeAndSeek,
    ::testing::Values (RangeCase { "EndBelowStartGoesOneAfterStart", false, Call::rangeEnd, 1000, 3000, 3001, -1 },
                       RangeCase { "EndAtStartChangesNothing", false, Call::rangeEnd, 3000, 3000, 8000, -1 },
                       RangeCase { "EndAboveStartIsTaken", false, Call::rangeEnd, 5000, 3000, 5000, -1 },
                       RangeCase { "EndIsClampedToTheWave", false, Call::rangeEnd, 99999, 3000, 10000, -1 },
                       RangeCase { "EndMovesWhilePlaying", true, Call::rangeEnd, 6000, 3000, 6000, -1 },
                       RangeCase { "StartBeforeEndIsTaken", false, Call::startOrSeek, 4000, 4000, 8000, -1 },
                       RangeCase { "StartAtEndPushesEndOneAfter", false, Call::startOrSeek, 8000, 8000, 8001, -1 },
                       RangeCase { "StartBeyondEndPushesEndOneAfter", false, Call::startOrSeek, 9000, 9000, 9001, -1 },
                       // At the very end there is no room for a range: the end stays and play is refused.
                       RangeCase { "StartAtTheWaveEndLeavesNoRange", false, Call::startOrSeek, 10000, 10000, 8000, -1 },
                       RangeCase { "StartIsClampedToZero", false, Call::startOrSeek, -50, 0, 8000, -1 },
                       RangeCase { "SeekWhilePlayingMovesOnlyThePositions", true, Call::startOrSeek, 5000, 3000, 8000,
                                   5000 },
                       RangeCase { "SeekIsClampedToTheWave", true, Call::startOrSeek, 20000, 3000, 8000, 10000 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Without a loaded wave both edits are dropped and the range stays at 0 to 0.
TEST (RangeAndSeekWithoutWave, ChangeNothing)
{
    WaveToVelmar adapter;
    adapter.setStartOrSeek (10);
    adapter.setRangeEnd (20);

    EXPECT_EQ (adapter.getRangeStart(), 0);
    EXPECT_EQ (adapter.getRangeEnd(), 0);
}
} // namespace
