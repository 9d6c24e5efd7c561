// How many frames the scheduler asks for and hands out: priming, speed and pitch, freeze,
// flush and the ring limits. Counts do not depend on what the stages synthesise.
#include "EngineState.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{
// One instance fed with a steady sine, driven as a caller must: push exactly what
// getFramesNeeded asks for, process, pull everything.
class CountingCaller
{
public:
    CountingCaller (int sampleRate, int channels)
        : numChannels (channels)
    {
        EXPECT_EQ (createVelmar (&handle, sampleRate, channels), VelmarStatus::ok);
        scratch.resize ((size_t) EngineState::ringSize * (size_t) channels);
    }
    ~CountingCaller() { destroyVelmar (&handle); }

    Velmar& engine() { return *handle; }
    EngineState& state() { return *handle->instance; }
    int hop() { return state().hopSize; }
    int fftSize() { return state().fftSize; }

    // Pushes `frames` frames of the sine without processing. Nothing asked, nothing pushed:
    // the engine answers 0 while the input it holds covers its next hop.
    int push (int frames)
    {
        if (frames == 0)
            return VelmarStatus::ok;
        std::vector<float> block ((size_t) frames * (size_t) numChannels);
        for (int k = 0; k < frames; ++k)
            for (int ch = 0; ch < numChannels; ++ch)
                block[(size_t) (k * numChannels + ch)] = 0.5f * (float) std::sin (0.03 * (double) (pushed + k));
        const int status = handle->pushInput (block.data(), frames, PushOrder::forward);
        if (status == VelmarStatus::ok)
            pushed += frames;
        return status;
    }

    // One round of the calling protocol; returns the frames it produced.
    int step()
    {
        EXPECT_EQ (push (handle->getFramesNeeded()), VelmarStatus::ok);
        handle->process();
        return pullAll();
    }

    int flush()
    {
        handle->flush();
        return pullAll();
    }

    int pullAll()
    {
        const int available = handle->getOutputAvailable();
        EXPECT_EQ (handle->pullOutput (scratch.data(), available), VelmarStatus::ok);
        pulled += available;
        return available;
    }

    // Rounds until at least `frames` frames were pushed in total, then a flush.
    void runThrough (int frames)
    {
        while (pushed < frames)
            step();
        flush();
    }

    long pushed = 0;
    long pulled = 0;

private:
    Velmar* handle = nullptr;
    int numChannels;
    std::vector<float> scratch;
};

class OnePerSize : public ::testing::TestWithParam<int>
{};

TEST_P (OnePerSize, PrimingAsksForTwoFramesWorthThenYieldsOneHopPerHop)
{
    CountingCaller caller (GetParam(), 2);
    const int n = caller.fftSize(), hop = caller.hop();

    EXPECT_EQ (caller.engine().getFramesNeeded(), 2 * n);
    // The first hop of input only reaches the writer once it is the oldest in the ring.
    EXPECT_EQ (caller.step(), hop);
    for (int round = 0; round < 12; ++round)
    {
        EXPECT_EQ (caller.engine().getFramesNeeded(), hop);
        EXPECT_EQ (caller.step(), hop) << "round " << round;
    }
}

TEST_P (OnePerSize, ResetPrimesAgainAndEmptiesBothRings)
{
    CountingCaller caller (GetParam(), 1);
    const int n = caller.fftSize();
    for (int round = 0; round < 5; ++round)
        caller.step();
    caller.push (caller.engine().getFramesNeeded());
    caller.push (17);
    caller.engine().process();
    caller.engine().setFreeze (true);
    ASSERT_GT (caller.engine().getOutputAvailable(), 0);

    EXPECT_EQ (caller.engine().reset(), VelmarStatus::ok);
    EXPECT_EQ (caller.engine().getFramesNeeded(), 2 * n);
    EXPECT_EQ (caller.engine().getOutputAvailable(), 0);
    EXPECT_EQ (caller.state().inputAvailable, 0);
    EXPECT_FALSE (caller.state().frozen);
    // And it behaves like a new instance.
    EXPECT_EQ (caller.step(), caller.hop());
}

TEST_P (OnePerSize, FlushWithoutInputWritesNothing)
{
    CountingCaller caller (GetParam(), 2);
    EXPECT_EQ (caller.engine().flush(), 0);
    EXPECT_EQ (caller.engine().getOutputAvailable(), 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, OnePerSize, ::testing::Values (44100, 64000, 96000, 192000));

struct StretchCase
{
    const char* name;
    float speedPercent;
    float pitchPercent;
    double outputPerInput;
};

class StretchCounts : public ::testing::TestWithParam<std::tuple<StretchCase, int>>
{};

// Output length is input length / speed whatever the pitch once flushed: tagged frames come
// out once each and the padding never does. Exactly so where the material takes at most one
// hop of input per output hop, as the priming does (it passes at speed 1 and pitch 1).
// Where it takes groups of hops (speed / pitch above 1), the first group that reaches past
// the priming may leave out one input hop: at most that hop's share of the output.
TEST_P (StretchCounts, FlushedOutputLengthIsInputOverSpeed)
{
    const auto [c, sampleRate] = GetParam();
    CountingCaller caller (sampleRate, 2);
    ASSERT_EQ (caller.engine().setSpeedPercent (c.speedPercent), 0);
    ASSERT_EQ (caller.engine().setPitchPercent (c.pitchPercent), 0);
    caller.engine().reset();

    caller.runThrough (40 * caller.hop());
    EXPECT_EQ (caller.engine().getOutputAvailable(), 0);
    const bool grouped = c.speedPercent > c.pitchPercent;
    const double transition = grouped ? caller.hop() * c.outputPerInput : 0.0;
    EXPECT_NEAR ((double) caller.pulled, (double) caller.pushed * c.outputPerInput, transition)
        << "pushed " << caller.pushed;
}

INSTANTIATE_TEST_SUITE_P (SpeedsAndPitches, StretchCounts,
                          ::testing::Combine (::testing::Values (StretchCase { "unchanged", 100.0f, 100.0f, 1.0 },
                                                                 StretchCase { "halfSpeed", 50.0f, 100.0f, 2.0 },
                                                                 StretchCase { "quarterSpeed", 25.0f, 100.0f, 4.0 },
                                                                 StretchCase { "doubleSpeed", 200.0f, 100.0f, 0.5 },
                                                                 StretchCase { "octaveUp", 100.0f, 200.0f, 1.0 },
                                                                 StretchCase { "octaveDown", 100.0f, 50.0f, 1.0 },
                                                                 StretchCase { "halfSpeedOctaveUp", 50.0f, 200.0f, 2.0 }),
                                              ::testing::Values (44100, 96000)),
                          [] (const auto& info) {
    return std::string (std::get<0> (info.param).name) + "_" + std::to_string (std::get<1> (info.param));
});

TEST (StretchCounts, DoubleSpeedTakesTwoHopsPerOutputHop)
{
    CountingCaller caller (44100, 1);
    caller.engine().setSpeedPercent (200.0f);
    caller.engine().reset();
    const int hop = caller.hop();
    caller.step();
    // The priming passes at speed 1 whatever the controls: 2N frames, one hop per round.
    for (int round = 0; round < 2 * caller.fftSize() / hop; ++round)
        caller.step();
    // From here on every round asks for a group of two hops and yields one.
    for (int round = 0; round < 10; ++round)
    {
        EXPECT_EQ (caller.engine().getFramesNeeded(), 2 * hop) << round;
        EXPECT_EQ (caller.step(), hop) << round;
    }
}

TEST (StretchCounts, HalfSpeedRepeatsEachAnalysisForTwoOutputHops)
{
    CountingCaller caller (44100, 1);
    caller.engine().setSpeedPercent (50.0f);
    caller.engine().reset();
    const int hop = caller.hop();
    caller.step();
    for (int round = 0; round < 10; ++round)
        EXPECT_EQ (caller.step(), 2 * hop) << round;
}

TEST (StretchCounts, AParameterChangeKeepsTheTagsOfFramesAlreadyPushed)
{
    CountingCaller caller (44100, 1);
    const int hop = caller.hop();
    caller.step();
    for (int round = 0; round < 4; ++round)
        caller.step();
    // Frames pushed from now on play at half speed, but the 2N frames already in the
    // analysis ring keep speed 1 until they have been written out.
    caller.engine().setSpeedPercent (50.0f);
    int output = 0;
    for (int round = 0; round < 40; ++round)
        output += caller.step();
    caller.flush();
    EXPECT_EQ (caller.pulled, caller.pushed - 40 * hop + 2 * 40 * hop);
    EXPECT_GT (output, 40 * hop);
}

TEST (Freeze, HoldsTheInputAndAddsOneHopPerProcess)
{
    for (float pitchPercent : { 100.0f, 200.0f, 50.0f })
    {
        CountingCaller caller (44100, 2);
        caller.engine().setPitchPercent (pitchPercent);
        caller.engine().reset();
        const int hop = caller.hop();
        for (int round = 0; round < 12; ++round)
            caller.step();

        caller.engine().setFreeze (true);
        EXPECT_EQ (caller.engine().getFramesNeeded(), 0);
        caller.push (hop); // waits, untouched, while frozen
        const int held = caller.state().inputAvailable;
        for (int round = 0; round < 6; ++round)
        {
            caller.engine().process();
            // The writer steps through one hop at the frozen material's pitch.
            EXPECT_EQ (caller.pullAll(), (int) ((float) hop * 100.0f / pitchPercent)) << pitchPercent;
        }
        EXPECT_EQ (caller.state().inputAvailable, held);

        // Flushing while frozen returns at once instead of draining forever.
        EXPECT_EQ (caller.engine().flush(), 0);
        EXPECT_EQ (caller.state().inputAvailable, held);

        // Thawed, the held input is consumed again (the hop pushed while frozen may already
        // cover the next request, which then asks for nothing).
        caller.engine().setFreeze (false);
        const int needed = caller.engine().getFramesNeeded();
        EXPECT_GE (needed, 0);
        caller.push (needed);
        caller.engine().process();
        EXPECT_LT (caller.state().inputAvailable, held + needed);
    }
}

TEST (OutputRing, ACallerThatNeverPullsCannotOverrunIt)
{
    CountingCaller caller (44100, 2);
    const int hop = caller.hop();
    for (int round = 0; round < 400; ++round)
    {
        const int needed = caller.engine().getFramesNeeded();
        if (caller.push (needed) != VelmarStatus::ok)
            break;
        caller.engine().process();
        ASSERT_LE (caller.engine().getOutputAvailable(), EngineState::ringSize) << round;
    }
    // Once the output ring is full the input held covers the next hop, so the engine asks
    // for nothing more until the caller pulls; what it holds waits in the input ring.
    ASSERT_GT (caller.pushed, (long) EngineState::ringSize - 2 * hop);
    EXPECT_EQ (caller.engine().getFramesNeeded(), 0);
    EXPECT_GE (caller.state().inputAvailable, hop);

    // Nothing is lost once the caller pulls again.
    for (int round = 0; round < 8 && caller.state().inputAvailable >= hop; ++round)
    {
        caller.pullAll();
        caller.engine().process();
    }
    for (int round = 0; round < 4; ++round)
        caller.flush();
    EXPECT_EQ (caller.pulled, caller.pushed);
}

TEST (TinySpeed, StillAnswersAndStopsAtAFullOutputRing)
{
    // So slow that one analysis would be repeated for longer than any ring, or that the
    // speed / pitch quotient vanishes altogether. The priming frames are stretched like the
    // first frames pushed, so no output may come for a very long time; every call still
    // returns after a bounded number of hops and the rings stay within their sizes.
    for (float percent : { 1e-30f, 1e-42f })
    {
        CountingCaller caller (44100, 1);
        caller.engine().setSpeedPercent (percent);
        for (int round = 0; round < 3; ++round)
        {
            const int needed = caller.engine().getFramesNeeded();
            EXPECT_GE (needed, 0);
            caller.push (needed);
            const int64_t before = caller.state().inverseTransformCount;
            caller.engine().process();
            EXPECT_LE (caller.state().inverseTransformCount - before, 2 * 16 * 2);
            EXPECT_LE (caller.engine().getOutputAvailable(), EngineState::ringSize);
            EXPECT_LE (caller.state().inputAvailable, EngineState::ringSize);
            caller.pullAll();
        }
        EXPECT_GT (caller.pushed, 0) << percent;
    }
}

#if defined(__x86_64__) || defined(_M_X64)
TEST (DenormalMode, ProcessAndFlushSwitchTheThreadToFlushToZero)
{
    constexpr unsigned int bothBits = 0x8040;
    const unsigned int saved = _mm_getcsr();
    CountingCaller caller (44100, 1);

    _mm_setcsr (saved & ~bothBits);
    caller.engine().process();
    EXPECT_EQ (_mm_getcsr() & bothBits, bothBits);

    _mm_setcsr (saved & ~bothBits);
    caller.engine().flush();
    EXPECT_EQ (_mm_getcsr() & bothBits, bothBits);

    _mm_setcsr (saved);
}
#endif
} // namespace
