#include "AdapterTestSupport.h"
#include "LoopSeam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace AdapterTestSupport;

namespace
{
constexpr int waveLength = 12000;
constexpr int blockSize = 512;
// Enough blocks for any read case here to run its course several times over.
constexpr int blockLimit = 400;

float waveAt (const WaveToVelmar& adapter, juce::int64 index)
{
    return adapter.getWave().getSample (0, (int) index);
}

struct ReadCase
{
    const char* name;
    float speedControl;
    bool alreadyBackwards; // the previous feed ran backwards, so no direction change at start
    bool loop;
    juce::int64 start, end;
    int framesToCheck; // 0: play to the end and check every frame fed
    std::function<juce::int64 (int)> expectedIndex;
};

class WaveReads : public ::testing::TestWithParam<ReadCase>
{};

TEST_P (WaveReads, FeedEveryEngineTheRangeInPlayOrder)
{
    const auto& row = GetParam();
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (1, waveLength), 48000.0, 48000.0).wasOk());
    adapter.setRangeEnd (row.end);
    adapter.setStartOrSeek (row.start);
    adapter.setSpeedControl (row.speedControl);
    adapter.setLooping (row.loop);
    adapter.setTransportState (WaveToVelmar::playing);
    // A start forgets the direction of earlier play, so a steady backwards read is set up here.
    adapter.setLastDirection (row.alreadyBackwards);

    bool sawFinishing = false;

    for (int b = 0; b < blockLimit && adapter.getState() != WaveToVelmar::stopped; ++b)
    {
        if (row.framesToCheck > 0 && (int) pushedSamples (*adapter.getEngine (0)).size() >= row.framesToCheck)
            break;

        renderRealtime (adapter, 1, blockSize, 1);
        sawFinishing = sawFinishing || adapter.getState() == WaveToVelmar::finishing;
    }

    // A looped read crossfades the last few milliseconds before the range end into what leads up
    // to its start (the range here has room before it); everywhere else it is the wave itself.
    const auto rangeLength = (int) (row.end - row.start);
    const auto seamStart = row.end - (juce::int64) std::ceil (LoopSeam::fadeSeconds * 48000.0);

    const auto checkFeed = [&] (const Velmar& engine, int count)
    {
        const auto pushed = pushedSamples (engine);
        ASSERT_GE ((int) pushed.size(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto index = row.expectedIndex (i);

            if (row.loop && index >= seamStart)
            {
                const auto value = pushed[(size_t) i], own = waveAt (adapter, index),
                           partner = waveAt (adapter, index - rangeLength);
                ASSERT_TRUE (value >= partner - 0.5f && value <= own + 0.5f)
                    << "frame " << i << " at " << index << ": " << value;
            }
            else
            {
                ASSERT_EQ (pushed[(size_t) i], waveAt (adapter, index))
                    << "frame " << i << " fed sample " << pushed[(size_t) i] - 1000 << " instead of " << index;
            }
        }
    };

    // Each engine reads the range to its own end, so B is fed what A is fed.
    for (const auto* engine : { adapter.getEngine (0), adapter.getEngine (1) })
    {
        checkFeed (*engine, row.framesToCheck > 0 ? row.framesToCheck : rangeLength);

        if (row.framesToCheck == 0)
        {
            EXPECT_EQ ((int) pushedSamples (*engine).size(), rangeLength) << "every sample of the range, once";
        }
    }

    if (row.loop)
    {
        EXPECT_EQ (adapter.getState(), WaveToVelmar::playing) << "a loop never ends by itself";
    }
    else
    {
        EXPECT_TRUE (sawFinishing) << "the tails play out before the stop";
        EXPECT_EQ (adapter.getState(), WaveToVelmar::stopped);
        EXPECT_EQ (adapter.getReadPosition (0), row.start);
        EXPECT_EQ (adapter.getReportedPosition(), row.start);
    }
}

juce::int64 wrapped (juce::int64 index, juce::int64 start, juce::int64 end)
{
    const auto length = end - start;
    return start + (((index - start) % length) + length) % length;
}

INSTANTIATE_TEST_SUITE_P (
    Directions, WaveReads,
    ::testing::Values (ReadCase { "ForwardsOnce", 0.0f, false, false, 1000, 9000, 0, [] (int i) { return 1000 + i; } },
                       // A steady backwards block ends at the position, which starts at the range end: that
                       // one sample past the range is mirrored back onto the last sample inside it.
                       ReadCase { "BackwardsOnceDownToTheRangeStart", -24.0f, true, false, 1000, 9000, 0,
                                  [] (int i) { return i == 0 ? 8999 : 9000 - i; } },
                       ReadCase { "LoopedForwardsWithoutGap", 0.0f, false, true, 1000, 3000, 7000,
                                  [] (int i) { return wrapped (1000 + i, 1000, 3000); } },
                       // Below the range start reading goes on from the range end - 1 downwards.
                       ReadCase { "LoopedBackwardsWithoutGap", -24.0f, true, true, 1000, 3000, 7000,
                                  [] (int i) { return wrapped (3000 - i, 1000, 3000); } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct TurnCase
{
    const char* name;
    bool loop;
    float firstControl, secondControl; // the speed control before and after the turn
    int blocksBeforeTurn;
};

class DirectionTurns : public ::testing::TestWithParam<TurnCase>
{};

// A turn at the edge of the range makes the engine read upwards from the range end. With a
// ramp of values 1000 and up on both channels, any read past a channel's end lands in the
// next channel's silent start or in foreign memory, and shows as a value outside the range.
TEST_P (DirectionTurns, NeverReadOutsideTheRange)
{
    const auto& row = GetParam();
    constexpr juce::int64 start = 8; // past the interpolator's settling at the wave's start
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (2, waveLength), 48000.0, 48000.0).wasOk());
    adapter.setStartOrSeek (start);
    adapter.setLooping (row.loop);
    adapter.setSpeedControl (row.firstControl);
    adapter.setTransportState (WaveToVelmar::playing);

    renderRealtime (adapter, 2, blockSize, row.blocksBeforeTurn);
    adapter.setSpeedControl (row.secondControl);
    renderRealtime (adapter, 2, blockSize, 30);

    // Half a sample of slack for the rounding of the cross-fade weights; a stray read is off
    // by a thousand or more.
    const auto lowest = waveAt (adapter, start) - 0.5f, highest = waveAt (adapter, waveLength - 1) + 0.5f;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto pushed = pushedSamples (*adapter.getEngine (0), channel);
        ASSERT_FALSE (pushed.empty());

        // Turn blocks cross-fade two orders of the same in-range samples, so they stay
        // between the range's lowest and highest values too.
        for (size_t i = 0; i < pushed.size(); ++i)
            ASSERT_TRUE (pushed[i] >= lowest && pushed[i] <= highest)
                << "channel " << channel << " frame " << i << ": " << pushed[i];
    }
}

INSTANTIATE_TEST_SUITE_P (AtTheRangeEdges, DirectionTurns,
                          ::testing::Values (
                              // A backwards start after forward play: the first block reads upwards from the end.
                              TurnCase { "BackwardsStartAtTheWaveEnd", false, -24.0f, -24.0f, 0 },
                              TurnCase { "BackwardsStartAtTheWaveEndLooped", true, -24.0f, -24.0f, 0 },
                              // Forwards at 400 % round the loop's end, then back.
                              TurnCase { "TurnBackAfterWrappingLooped", true, 24.0f, -24.0f, 7 },
                              // Backwards down to the start of a loop, then forwards again.
                              TurnCase { "TurnForwardsNearTheStartLooped", true, -24.0f, 0.0f, 25 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct PlayingRamp : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (load (adapter, ramp (1, waveLength), 48000.0, 48000.0).wasOk());
        adapter.setLooping (true);
        adapter.setTransportState (WaveToVelmar::playing);
        renderRealtime (adapter, 1, blockSize, 6);
    }

    WaveToVelmar adapter;
};

TEST_F (PlayingRamp, FreezeHoldsThePositionAndContinuesFromIt)
{
    const auto fedBefore = pushedSamples (*adapter.getEngine (0)).size();
    const auto positionBefore = adapter.getReadPosition (0);

    adapter.setFreeze (true);
    const auto frozen = renderRealtime (adapter, 1, blockSize, 6);

    EXPECT_EQ (pushedSamples (*adapter.getEngine (0)).size(), fedBefore) << "a frozen engine takes no input";
    EXPECT_EQ (adapter.getReadPosition (0), positionBefore);
    EXPECT_EQ (adapter.getReadPosition (1), positionBefore);

    for (int b = 0; b < 6; ++b)
        EXPECT_GT (frozen.getRMSLevel (0, b * blockSize, blockSize), 0.0f)
            << "block " << b << ": the frozen sound keeps playing";

    adapter.setFreeze (false);
    renderRealtime (adapter, 1, blockSize, 2);

    const auto pushed = pushedSamples (*adapter.getEngine (0));
    ASSERT_GT (pushed.size(), fedBefore);

    for (size_t i = fedBefore; i < pushed.size(); ++i)
        ASSERT_EQ (pushed[i], waveAt (adapter, positionBefore + (juce::int64) (i - fedBefore))) << "frame " << i;
}

TEST_F (PlayingRamp, SeekMovesTheReadsWithoutResettingTheEngines)
{
    const auto fedBefore = pushedSamples (*adapter.getEngine (0)).size();

    adapter.setStartOrSeek (5000);
    renderRealtime (adapter, 1, blockSize, 3);

    const auto pushed = pushedSamples (*adapter.getEngine (0));
    // A reset would have emptied the engine's record of what it was fed.
    ASSERT_GT (pushed.size(), fedBefore);
    EXPECT_EQ (pushed[fedBefore], waveAt (adapter, 5000));
    EXPECT_EQ (pushed.back(), waveAt (adapter, 5000 + (juce::int64) (pushed.size() - fedBefore) - 1));
}
} // namespace
