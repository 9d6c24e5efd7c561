// The rings around the scheduler: push orders and their tags, the limits of push and pull,
// the output writer's resampling, and the load step that cuts analysis frames.
#include "EngineState.h"
#include "OutputFeed.h"
#include "Scheduler.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Creates one 44100 Hz stereo instance per test and reads its EngineState directly, so tests can
// check ring contents and positions.
class Feeds : public ::testing::Test
{
protected:
    // ASSERT_EQ ends the test on a failed create, so no test body dereferences an unset handle.
    void SetUp() override { ASSERT_EQ (createVelmar (&handle, 44100, channels), VelmarStatus::ok); }
    void TearDown() override { destroyVelmar (&handle); }

    // Valid only between SetUp and TearDown; every ring check below goes through it.
    EngineState& state() { return *handle->instance; }

    // Frame k of channel ch holds 100 k + ch, so position and channel can both be read back.
    static std::vector<float> numberedFrames (int frames)
    {
        // Interleaved, frame by frame: frame 3 of channel 1 sits at index 3 * 2 + 1 = 7 and holds
        // 301.
        std::vector<float> block ((size_t) (frames * channels));
        for (int k = 0; k < frames; ++k)
            for (int ch = 0; ch < channels; ++ch)
                block[(size_t) (k * channels + ch)] = (float) (100 * k + ch);
        return block;
    }

    // Reads the k-th waiting frame counted from inputRead; the & ringMask wraps the index, so
    // frames queued across the ring's end are read in order.
    float queued (int ch, int k) { return state().inputFeed[ch][(state().inputRead + k) & EngineState::ringMask]; }

    static constexpr int channels = 2;
    Velmar* handle = nullptr;
};

struct OrderCase
{
    int order;
    // The weight of frame k itself against its mirror frames - 1 - k.
    float (*ownWeight) (int k, int frames);
};

class PushOrders : public Feeds, public ::testing::WithParamInterface<OrderCase>
{};

TEST_P (PushOrders, WriteEachFrameAsTheOrderSays)
{
    const auto c = GetParam();
    constexpr int frames = 8;
    handle->setSpeedPercent (150.0f);
    handle->setPitchPercent (80.0f);
    const auto block = numberedFrames (frames);
    ASSERT_EQ (handle->pushInput (block.data(), frames, c.order), VelmarStatus::ok);
    EXPECT_EQ (state().inputAvailable, frames);

    for (int k = 0; k < frames; ++k)
    {
        const float w = c.ownWeight (k, frames);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float own = block[(size_t) (k * channels + ch)];
            const float mirror = block[(size_t) ((frames - 1 - k) * channels + ch)];
            // The weight is a running float sum; 1e-3 of a frame's value covers its rounding.
            EXPECT_NEAR (queued (ch, k), w * own + (1.0f - w) * mirror, 1e-3f) << "frame " << k << " channel " << ch;
        }
        // One tag per frame serves all channels and uses the same wrapped ring position.
        const SampleTag tag = state().tagDataFeed[(state().inputRead + k) & EngineState::ringMask];
        EXPECT_FLOAT_EQ (tag.speed, 1.5f);
        EXPECT_FLOAT_EQ (tag.pitch, 0.8f);
        EXPECT_EQ (tag.real, 1);
    }
}

// Forward keeps weight 1, so each frame is itself. Reverse keeps weight 0, so the block is read
// back to front. The two crossfades move linearly in k / frames between these.
INSTANTIATE_TEST_SUITE_P (FourOrders, PushOrders,
                          ::testing::Values (OrderCase { PushOrder::forward, [] (int, int) { return 1.0f; } },
                                             OrderCase { PushOrder::reverse, [] (int, int) { return 0.0f; } },
                                             OrderCase { PushOrder::reverseToForward, [] (int k, int frames)
                                                         { return (float) k / (float) frames; } },
                                             OrderCase { PushOrder::forwardToReverse, [] (int k, int frames)
                                                         { return 1.0f - (float) k / (float) frames; } }));

// Each refusal must leave both the count and the write position at zero. A null source is refused
// even with zero frames, so the null check comes before the count.
TEST_F (Feeds, PushRefusesBadArgumentsWithoutTouchingTheRing)
{
    const auto block = numberedFrames (4);
    struct Refusal
    {
        const char* what;
        const float* src;
        int frames;
        int order;
        int status;
    };
    const Refusal refusals[] = {
        { "null source", nullptr, 4, PushOrder::forward, VelmarStatus::nullSource },
        { "null source, no frames", nullptr, 0, PushOrder::forward, VelmarStatus::nullSource },
        { "negative count", block.data(), -1, PushOrder::forward, VelmarStatus::valueOutOfRange },
        { "more than the ring", block.data(), EngineState::ringSize + 1, PushOrder::forward,
          VelmarStatus::valueOutOfRange },
        { "order below 0", block.data(), 4, -1, VelmarStatus::valueOutOfRange },
        { "order above 3", block.data(), 4, 4, VelmarStatus::valueOutOfRange },
    };
    for (const auto& r : refusals)
    {
        EXPECT_EQ (handle->pushInput (r.src, r.frames, r.order), r.status) << r.what;
        EXPECT_EQ (state().inputAvailable, 0) << r.what;
        EXPECT_EQ (state().inputWrite, 0) << r.what;
    }
    EXPECT_EQ (handle->pushInput (block.data(), 0, PushOrder::forward), VelmarStatus::ok);
    EXPECT_EQ (state().inputAvailable, 0);
}

// After ringSize - 1 frames one slot is free: a push of 2 is refused whole, a push of 1 fills the
// ring, and any further push is refused.
TEST_F (Feeds, PushFillsTheInputRingExactlyToItsSize)
{
    const auto block = numberedFrames (EngineState::ringSize);
    ASSERT_EQ (handle->pushInput (block.data(), EngineState::ringSize - 1, PushOrder::forward), VelmarStatus::ok);
    EXPECT_EQ (handle->pushInput (block.data(), 2, PushOrder::forward), VelmarStatus::valueOutOfRange);
    EXPECT_EQ (handle->pushInput (block.data(), 1, PushOrder::forward), VelmarStatus::ok);
    EXPECT_EQ (state().inputAvailable, EngineState::ringSize);
    EXPECT_EQ (handle->pushInput (block.data(), 1, PushOrder::forward), VelmarStatus::valueOutOfRange);
    // Had the refused push of 2 written anything, its second frame would have wrapped onto slot 0
    // and put 101 here instead of 1.
    EXPECT_EQ (queued (1, 0), 1.0f);
    EXPECT_EQ (queued (1, EngineState::ringSize - 1), 1.0f);
}

// Fills the finished part of the accumulator with a ramp, channel ch offset by 1000 ch.
void prepareWriter (EngineState& s, float pitch, int firstRealPosition)
{
    // Fills positions 0 through hopSize inclusive, so a read just below hopSize still has a right
    // neighbour to interpolate with.
    for (int ch = 0; ch < s.numChannels; ++ch)
        for (int i = 0; i <= s.hopSize; ++i)
            s.outBuff[ch][i] = (float) (i + 1000 * ch);
    for (int i = 0; i < s.fftSize; ++i)
        s.tagDataOutput[i] = { 1.0f, pitch, (uint8_t) (i >= firstRealPosition ? 1 : 0) };
    // Starts the writer at the first ramp sample; a leftover fraction would shift every expected
    // value.
    s.outputPosition = 0.0;
}

struct WriterCase
{
    float pitch;
    int firstRealPosition;
};

class Writer : public Feeds, public ::testing::WithParamInterface<WriterCase>
{};

// The writer reads the ramp at steps of the pitch, skipping positions tagged not real,
// and the pull hands the frames out interleaved.
TEST_P (Writer, ResamplesTheFinishedHopAtThePitchStep)
{
    // On the ramp a position's value is the position itself. At pitch 3 with firstRealPosition 37,
    // positions 0 to 36 are dropped and 39 is the first kept.
    const auto c = GetParam();
    auto& s = state();
    prepareWriter (s, c.pitch, c.firstRealPosition);
    writeOutput (s);

    std::vector<float> expected;
    for (double position = 0.0; position < s.hopSize; position += c.pitch)
        if ((int) position >= c.firstRealPosition)
            for (int ch = 0; ch < channels; ++ch)
                expected.push_back ((float) position + 1000.0f * (float) ch);

    const int frames = (int) expected.size() / channels;
    ASSERT_EQ (handle->getOutputAvailable(), frames);
    // The writer consumes the whole hop.
    EXPECT_GE (s.outputPosition, (double) s.hopSize);
    EXPECT_FLOAT_EQ (s.currentPitch, c.pitch);

    std::vector<float> pulled (expected.size());
    ASSERT_EQ (handle->pullOutput (pulled.data(), frames), VelmarStatus::ok);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (pulled[i], expected[i], 1e-3f) << i; // linear interpolation of a ramp is exact up to rounding
    EXPECT_EQ (handle->getOutputAvailable(), 0);
}

INSTANTIATE_TEST_SUITE_P (Pitches, Writer,
                          ::testing::Values (WriterCase { 1.0f, 0 }, WriterCase { 2.0f, 0 }, WriterCase { 0.5f, 0 },
                                             WriterCase { 0.75f, 0 }, WriterCase { 1.0f, 100 },
                                             WriterCase { 1.0f, 1000 }, WriterCase { 3.0f, 37 }));

// Tags from index 10 on ask for pitch 2. For a hop of 100 that gives positions 0 to 10, then 12 to
// 98: 11 + (100 - 11) / 2 = 55 frames.
TEST_F (Feeds, WriterInterpolatesThePitchAcrossATagBoundary)
{
    auto& s = state();
    prepareWriter (s, 1.0f, 0);
    for (int i = 10; i < s.fftSize; ++i)
        s.tagDataOutput[i].pitch = 2.0f;
    writeOutput (s);

    // Positions 0..10 step by 1; from the boundary on by 2.
    const int expectedFrames = 11 + (s.hopSize - 10 - 1) / 2;
    EXPECT_EQ (handle->getOutputAvailable(), expectedFrames);
    EXPECT_FLOAT_EQ (s.currentPitch, 2.0f);
}

// The -7 fill shows that refused pulls write nothing. Null with one frame is refused, yet null
// with zero frames succeeds, so pull checks a zero count before the pointer, unlike push.
TEST_F (Feeds, PullTooManyOrANegativeCountLeavesTheRingUntouched)
{
    auto& s = state();
    prepareWriter (s, 1.0f, 0);
    writeOutput (s);
    const int available = handle->getOutputAvailable();
    ASSERT_GT (available, 0);

    std::vector<float> dest ((size_t) (available + 1) * channels, -7.0f);
    EXPECT_EQ (handle->pullOutput (dest.data(), available + 1), VelmarStatus::tooManyFramesRequested);
    EXPECT_EQ (handle->pullOutput (dest.data(), -1), VelmarStatus::valueOutOfRange);
    EXPECT_EQ (handle->pullOutput (nullptr, 1), VelmarStatus::nullSource);
    for (float v : dest)
        ASSERT_EQ (v, -7.0f);
    EXPECT_EQ (handle->getOutputAvailable(), available);
    EXPECT_EQ (s.outputRead, 0);

    EXPECT_EQ (handle->pullOutput (dest.data(), 0), VelmarStatus::ok);
    EXPECT_EQ (handle->pullOutput (nullptr, 0), VelmarStatus::ok);
    // At pitch 1, frame k holds k on channel 0 and k + 1000 on channel 1, interleaved; dest[4] is
    // frame 2, channel 0.
    ASSERT_EQ (handle->pullOutput (dest.data(), 3), VelmarStatus::ok);
    EXPECT_EQ (dest[0], 0.0f);
    EXPECT_EQ (dest[1], 1000.0f);
    EXPECT_EQ (dest[4], 2.0f);
    EXPECT_EQ (handle->getOutputAvailable(), available - 3);
}

// Loading and windowing must not move inputRead, analysisWrite or inputAvailable; the loop below
// advances them by hand.
TEST_F (Feeds, LoadCutsWindowedFramesFromTheOldestPositionsWithoutAdvancing)
{
    auto& s = state();
    const int n = s.fftSize, hop = s.hopSize;
    const auto block = numberedFrames (2 * n);
    handle->setSpeedPercent (150.0f);
    ASSERT_EQ (handle->pushInput (block.data(), 2 * n, PushOrder::forward), VelmarStatus::ok);

    // Priming: the ring holds 2N silent frames; the first hop lands at its newest end.
    loadAnalysisFrames (s);
    windowAnalysisFrames (s);
    EXPECT_EQ (s.inputRead, 0);
    EXPECT_EQ (s.analysisWrite, 0);
    EXPECT_EQ (s.inputAvailable, 2 * n);
    for (int k = 0; k < 2 * n - hop; ++k)
        ASSERT_EQ (s.bassBuff1[1][k], 0.0f) << k;
    for (int k = 0; k < hop; ++k)
    {
        const int position = 2 * n - hop + k;
        // Position 2N - hop + k holds pushed frame k of channel 1, which is 100 k + 1, times the
        // bass window there.
        ASSERT_FLOAT_EQ (s.bassBuff1[1][position], (float) (100 * k + 1) * s.bassAnalysisWindow[position]) << k;
    }
    for (int k = 0; k < n; ++k)
    {
        ASSERT_EQ (s.fhtBuff1[0][k], 0.0f) << k;
        ASSERT_EQ (s.tagDataOutput[k].real, 0) << k;
    }

    // Loading again without an analysis in between rebuilds the same frames.
    const std::vector<float> bassBefore (s.bassBuff1[1].get(), s.bassBuff1[1].get() + 2 * n);
    loadAnalysisFrames (s);
    windowAnalysisFrames (s);
    EXPECT_EQ (std::vector<float> (s.bassBuff1[1].get(), s.bassBuff1[1].get() + 2 * n), bassBefore);

    // After seven hops have been analysed, the eighth load's main frame holds the first N
    // frames pushed: the first hop is then the oldest in the ring and reaches the writer.
    for (int round = 0; round < 7; ++round)
    {
        loadAnalysisFrames (s);
        windowAnalysisFrames (s);
        // The advance an analysis makes: one hop consumed, analysisWrite wrapped within the 2N
        // analysis ring and inputRead within the input ring.
        s.inputAvailable -= hop;
        s.analysisWrite = (s.analysisWrite + hop) & (2 * n - 1);
        s.inputRead = (s.inputRead + hop) & EngineState::ringMask;
    }
    loadAnalysisFrames (s);
    windowAnalysisFrames (s);
    for (int k = 0; k < n; ++k)
    {
        // Main frame position k now holds pushed frame k of channel 0, which is 100 k, times the
        // main window, and its tag is real.
        ASSERT_FLOAT_EQ (s.fhtBuff1[0][k], (float) (100 * k) * s.fhtAnalysisWindow[k]) << k;
        ASSERT_EQ (s.tagDataOutput[k].real, 1) << k;
    }
}
} // namespace
