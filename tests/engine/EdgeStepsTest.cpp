// The steps at the engine's time-domain edges (the output writer, the windowing into the
// transforms' bit-reversed order, the ratio sums the scheduler keeps per hop) against their plain forms in tests/helpers/LiteralEdgeSteps,
// checked after every process call of whole renders at the settings people use: slowed and
// transposed, halved, quartered, doubled, played backwards, formants on and off, controls
// moving between blocks, at both main sizes' common rates. The fast forms only reorder
// work, so they must agree bit for bit, and so must every output built from them.
#include "helpers/LiteralEdgeSteps.h"
#include "helpers/TestSignals.h"

#include "OutputFeed.h"
#include "Scheduler.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int channels = 2;
constexpr int seconds = 3;
// Not a multiple of any hop, so blocks and their tags start anywhere within a hop.
constexpr int blockFrames = 700;

struct Case
{
    const char* name;
    int rate;
    float speed, pitch, formant;
    int order;
    // Moves the pitch by one semitone at every other block, so hops hold tags of two blocks.
    bool pitchMoves;
};

std::vector<float> channelCopy (const EngineState::Buffer& buffer, int length)
{
    return std::vector<float> (buffer.get(), buffer.get() + length);
}

// Runs the writer once more on the state as the last process call left it, compares what
// it adds with the literal writer's, then takes the pass back.
void expectWriterMatchesLiteral (EngineState& s)
{
    const auto expected = LiteralEdgeSteps::writeHop (s);
    const int write = s.outputWrite, available = s.outputAvailable;
    const double position = s.outputPosition;
    const float pitch = s.currentPitch;

    writeOutput (s);
    const int frames = s.outputAvailable - available;
    ASSERT_EQ ((size_t) frames * (size_t) channels, expected.frames.size());
    // Float equality, which holds -0 and +0 equal: at pitch 1 the writer copies where the plain
    // form adds 0 * (next - here), and only a zero's sign can tell the two apart.
    for (int k = 0; k < frames; ++k)
        for (int ch = 0; ch < channels; ++ch)
            ASSERT_EQ (s.outputFeed[ch][(write + k) & EngineState::ringMask], expected.frames[(size_t) (k * channels + ch)])
                << "frame " << k << ", channel " << ch;
    EXPECT_EQ (s.outputPosition, expected.endPosition);
    EXPECT_EQ (s.currentPitch, expected.endPitch);

    s.outputWrite = write;
    s.outputAvailable = available;
    s.outputPosition = position;
    s.currentPitch = pitch;
}

// Windows the frames of the oldest analysis positions again, compares them with the literal
// windowing, then puts back what the analysis left in the frame buffers.
void expectWindowingMatchesLiteral (EngineState& s)
{
    std::vector<std::vector<float>> mainBefore, bassBefore;
    for (int ch = 0; ch < channels; ++ch)
    {
        mainBefore.push_back (channelCopy (s.fhtBuff1[ch], s.fftSize + 1));
        bassBefore.push_back (channelCopy (s.bassBuff1[ch], s.bassFftSize));
    }
    const bool reversed = s.analysisFramesBitReversed;

    windowAnalysisFrames (s, true);
    for (int ch = 0; ch < channels; ++ch)
    {
        EXPECT_EQ (channelCopy (s.fhtBuff1[ch], s.fftSize), LiteralEdgeSteps::windowedFrame (s, ch, false));
        EXPECT_EQ (channelCopy (s.bassBuff1[ch], s.bassFftSize), LiteralEdgeSteps::windowedFrame (s, ch, true));
        std::copy (mainBefore[ch].begin(), mainBefore[ch].end(), s.fhtBuff1[ch].get());
        std::copy (bassBefore[ch].begin(), bassBefore[ch].end(), s.bassBuff1[ch].get());
    }
    s.analysisFramesBitReversed = reversed;
}

// The ratio sums the scheduler keeps for the hops it reads in tagDataOutput.
void expectKeptSumsMatchLiteral (const EngineState& s)
{
    for (int hop = 0; hop < 2; ++hop)
    {
        EXPECT_EQ (loadedHopRatios (s, hop).ofFloatQuotients, LiteralEdgeSteps::hopRatioSum (s, hop * s.hopSize, true))
            << "hop " << hop;
        EXPECT_EQ (loadedHopRatios (s, hop).ofDoubleQuotients, LiteralEdgeSteps::hopRatioSum (s, hop * s.hopSize, false))
            << "hop " << hop;
    }
}

class EdgeSteps : public ::testing::TestWithParam<Case>
{};

TEST_P (EdgeSteps, MatchTheirLiteralFormsAfterEveryProcessCall)
{
    const Case c = GetParam();
    Velmar* engine = nullptr;
    ASSERT_EQ (createVelmar (&engine, c.rate, channels), VelmarStatus::ok);
    engine->setSpeedPercent (c.speed);
    engine->setPitchSemitones (c.pitch);
    engine->setFormantSemitones (c.formant);
    engine->reset();
    EngineState& s = *engine->instance;

    const auto input = TestSignals::musicLike (c.rate, c.rate * seconds, channels, 7);
    const size_t frames = input.size() / channels;
    std::vector<float> pulled (65536 * channels);
    size_t position = 0;
    int calls = 0, block = 0;
    for (;;)
    {
        const int needed = engine->getFramesNeeded();
        if (position + (size_t) needed > frames)
            break;
        for (int done = 0; done < needed; done += blockFrames, ++block)
        {
            if (c.pitchMoves)
                engine->setPitchSemitones (c.pitch + (float) (block % 2));
            const int count = std::min (blockFrames, needed - done);
            ASSERT_EQ (engine->pushInput (input.data() + (position + (size_t) done) * channels, count, c.order),
                       VelmarStatus::ok);
        }
        position += (size_t) needed;
        engine->process();
        ASSERT_EQ (engine->pullOutput (pulled.data(), engine->getOutputAvailable()), VelmarStatus::ok);

        expectWriterMatchesLiteral (s);
        expectWindowingMatchesLiteral (s);
        expectKeptSumsMatchLiteral (s);
        if (::testing::Test::HasFailure())
            break;
        ++calls;
    }
    // The whole input went through, so the checks ran on every kind of hop of the render.
    EXPECT_GT (position + (size_t) (2 * s.fftSize), frames) << calls << " process calls";
    destroyVelmar (&engine);
}

INSTANTIATE_TEST_SUITE_P (
    Settings, EdgeSteps,
    ::testing::Values (Case { "slowedUp3FormantDown3", 44100, 80.0f, 3.0f, -3.0f, PushOrder::forward, false },
                       Case { "slowedUp3FormantsOff", 48000, 80.0f, 3.0f, 0.0f, PushOrder::forward, false },
                       Case { "slowedDown3FormantUp3", 48000, 80.0f, -3.0f, 3.0f, PushOrder::forward, false },
                       Case { "half", 44100, 50.0f, 0.0f, 0.0f, PushOrder::forward, false },
                       Case { "quarter", 48000, 25.0f, 0.0f, 0.0f, PushOrder::forward, false },
                       Case { "up5FormantDown5", 44100, 100.0f, 5.0f, -5.0f, PushOrder::forward, false },
                       Case { "down5FormantUp5", 48000, 100.0f, -5.0f, 5.0f, PushOrder::forward, false },
                       Case { "double", 44100, 200.0f, 0.0f, 0.0f, PushOrder::forward, false },
                       Case { "backwards", 44100, 80.0f, 3.0f, -3.0f, PushOrder::reverse, false },
                       Case { "pitchMovingBetweenBlocks", 48000, 80.0f, 2.0f, 0.0f, PushOrder::forward, true }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
