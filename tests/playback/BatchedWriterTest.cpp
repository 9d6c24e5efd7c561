// The rendered blocks reach a writer in long runs of the framework's own integers: the same
// integers as its float path gives, in the same order, in runs no longer than a run; an Ogg
// writer gets each block as its own run; a refused write is said.
#include "BatchedWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Keeps what it is handed, channel by channel, and the length of each run.
class RecordingWriter final : public juce::AudioFormatWriter
{
public:
    RecordingWriter (const juce::String& formatName, unsigned int channels, bool floatingPoint, bool refuse = false)
        : juce::AudioFormatWriter (nullptr, formatName, 48000.0, channels, 32),
          refuses (refuse),
          received (channels)
    {
        usesFloatingPointData = floatingPoint;
    }

    bool write (const int** samples, int count) override
    {
        // A refusing writer records nothing, so runs and received stay empty.
        if (refuses)
            return false;
        // Each accepted call records its frame count, so runs shows exactly how the stream was
        // split into writes.
        runs.push_back (count);
        // Each channel gets count ints appended to the vector the constructor made for it.
        for (size_t channel = 0; channel < received.size(); ++channel)
            received[channel].insert (received[channel].end(), samples[channel], samples[channel] + count);
        return true;
    }

    const bool refuses;
    std::vector<std::vector<int>> received;
    std::vector<int> runs;
};

// Where the rounding and the limits are decided, and what lies around them.
std::vector<float> trickySamples()
{
    // The fixed values cover both signed zeros, full scale and its nearest inner neighbours,
    // values beyond full scale, denormals, the float extremes and both infinities, where clipping
    // and rounding decide the integer.
    std::vector<float> samples { 0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 2.5f,
                                 -7.0f,
                                 std::nextafter (1.0f, 0.0f),
                                 std::nextafter (-1.0f, 0.0f),
                                 0.5f,
                                 -0.5f,
                                 1.0e-38f,
                                 -1.0e-38f,
                                 1.0e-45f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() };
    // Products with 2^31 - 1 that fall near a half: the rounding's ties and near-ties.
    for (int k = 1; k < 200; ++k)
        samples.push_back (((float) k + 0.5f) / 2147483647.0f);
    // The fixed seed gives the same 20000 samples on every run, so a failure reproduces; the range
    // of ±1.2 puts some of them beyond full scale.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> around (-1.2f, 1.2f);
    for (int i = 0; i < 20000; ++i)
        samples.push_back (around (random));
    return samples;
}
} // namespace

TEST (BatchedWriter, GivesTheFrameworksIntegersInTheSameOrder)
{
    const auto left = trickySamples();
    auto right = left;
    // Reversing one channel makes the two channels differ at almost every frame, so swapped
    // channels would show.
    std::reverse (right.begin(), right.end());
    const float* channels[] = { left.data(), right.data() };
    const auto frames = (int) left.size();

    RecordingWriter framework ("WAV file", 2, false);
    // The framework's integers for the whole signal, written in one call, are the expected values.
    ASSERT_TRUE (framework.writeFromFloatArrays (channels, 2, frames));

    RecordingWriter batchedInto ("WAV file", 2, false);
    BatchedWriter batched (batchedInto, 2);
    // Blocks of an odd length, as a render's last block may be.
    for (int at = 0; at < frames; at += 777)
    {
        const float* block[] = { left.data() + at, right.data() + at };
        // The signal has 17 + 199 + 20000 = 20216 frames, and 20216 = 26 × 777 + 14, so the last
        // block is 14 frames long.
        ASSERT_TRUE (batched.append (block, std::min (777, frames - at)));
    }
    // Without the flush, whatever append still held would never reach the writer.
    ASSERT_TRUE (batched.flush());

    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < (size_t) frames; ++i)
            ASSERT_EQ (batchedInto.received[channel][i], framework.received[channel][i])
                << "channel " << channel << ", sample " << (channel == 0 ? left[i] : right[i]);
}

TEST (BatchedWriter, WritesLongRunsAndTheRestWhenFlushed)
{
    std::vector<float> ramp (2048);
    // The values i / 4096 run from 0 up to just under 0.5, well inside full scale.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 4096.0f;
    const float* block[] = { ramp.data() };

    RecordingWriter wav ("WAV file", 1, false);
    BatchedWriter batched (wav, 1);
    // The two expectations below, two full runs during append and 3 × 2048 frames left for the
    // flush, hold when runFrames is a multiple of 2048.
    const int blocks = 2 * BatchedWriter::runFrames / 2048 + 3;
    for (int b = 0; b < blocks; ++b)
        ASSERT_TRUE (batched.append (block, 2048));
    // Appends alone write only full runs; the remainder stays held until flush.
    EXPECT_EQ (wav.runs, (std::vector<int> { BatchedWriter::runFrames, BatchedWriter::runFrames }));
    ASSERT_TRUE (batched.flush());
    EXPECT_EQ (wav.runs.back(), 3 * 2048);
    // A second flush with nothing held adds no run, so runs stays at three.
    EXPECT_TRUE (batched.flush()) << "nothing held: nothing to write";
    EXPECT_EQ (wav.runs.size(), 3u);
}

TEST (BatchedWriter, AnOggWriterGetsEachBlockAsItsOwnRun)
{
    std::vector<float> samples (3000, 0.25f);
    const float* block[] = { samples.data() };
    // Only the format name differs from the WAV cases, so the name alone must select the
    // block-by-block path.
    RecordingWriter ogg (juce::OggVorbisAudioFormat().getFormatName(), 1, false);
    BatchedWriter batched (ogg, 1);

    ASSERT_TRUE (batched.append (block, 2048));
    ASSERT_TRUE (batched.append (block, 952));
    // Both runs arrive without a flush, each exactly as long as its append.
    EXPECT_EQ (ogg.runs, (std::vector<int> { 2048, 952 }));
}

TEST (BatchedWriter, AFloatingPointWriterGetsTheFloatsBits)
{
    // The list includes a denormal and a value beyond full scale, whose bits must arrive neither
    // clipped nor flushed to zero.
    const std::vector<float> samples { 0.5f, -1.5f, 3.0e-39f, 1.0f };
    const float* block[] = { samples.data() };
    RecordingWriter floats ("WAV file", 1, true);
    BatchedWriter batched (floats, 1);

    ASSERT_TRUE (batched.append (block, 4));
    ASSERT_TRUE (batched.flush());
    ASSERT_EQ (floats.received[0].size(), 4u);
    // memcmp compares bit patterns, so any conversion along the way would show, even one that
    // rounds back closely.
    EXPECT_EQ (std::memcmp (floats.received[0].data(), samples.data(), sizeof (float) * 4), 0);
}

TEST (BatchedWriter, SaysWhenTheWriterRefuses)
{
    std::vector<float> samples (2048, 0.1f);
    const float* block[] = { samples.data() };
    RecordingWriter refusing ("WAV file", 1, false, true);
    BatchedWriter batched (refusing, 1);

    bool accepted = true;
    // Up to runFrames / 2048 + 1 blocks are appended, enough to fill one run, stopping at the
    // first refusal.
    for (int b = 0; accepted && b <= BatchedWriter::runFrames / 2048; ++b)
        accepted = batched.append (block, 2048);
    EXPECT_FALSE (accepted) << "the first full run is refused";

    // With a fresh batcher on the same writer, a short append is only held, so the refusal shows
    // up at flush.
    BatchedWriter rest (refusing, 1);
    ASSERT_TRUE (rest.append (block, 100)) << "held, not yet written";
    EXPECT_FALSE (rest.flush());
}
