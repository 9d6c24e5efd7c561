#include "Player.h"
#include "StreamedWave.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

// The window a forward render streams through: it brings in samples only as reads reach them,
// keeps what an engine may still read, and a decode that fails on the way must stop the render
// rather than end it as if the audio had ended there.

namespace
{
constexpr double rate = 48000.0;

// A ramp that counts the samples, so every sample tells where it came from; it fails after
// `failAfter` samples when that comes before its end.
class CountingStream final : public DecodedStream
{
public:
    CountingStream (juce::int64 length, juce::int64 failAfterSamples)
        : failAfter (failAfterSamples)
    {
        numChannels = 1;
        sampleRate = rate;
        declaredLength = length;
        lengthIsExact = true;
    }

    int read (float* const* destination, int maxSamples) override
    {
        if (position >= declaredLength)
            return 0;

        if (position >= failAfter)
            return -1;

        const auto count = (int) juce::jmin ((juce::int64) maxSamples, declaredLength - position, failAfter - position);

        for (int i = 0; i < count; ++i)
            destination[0][i] = (float) (position + i) * 1.0e-6f;

        position += count;
        return count;
    }

    juce::String failureReason() const override { return "the data is damaged"; }

private:
    juce::int64 position = 0, failAfter;
};

Wave windowFrom (juce::int64 first, juce::int64 length)
{
    Wave wave (1);
    wave.placeInWave (first, length);
    return wave;
}

TEST (StreamedWave, HoldsWhatReadsStillNeedAndLittleMore)
{
    constexpr juce::int64 length = 1000000, first = 300000;
    constexpr int step = 2048, ahead = 3 * step;
    StreamedWave window (std::make_unique<CountingStream> (length, length), rate,
                         ResampledStream::startFor (first, rate, rate));
    auto wave = windowFrom (first, length);
    int mostHeld = 0;

    // A reader that reads `ahead` samples at a time and moves on by `step`, as an engine does.
    for (auto position = first; position + ahead <= length; position += step)
    {
        window.release (wave, position);
        ASSERT_GE (window.extend (wave, position + ahead), position + ahead);
        ASSERT_LE (wave.getFirstSample(), position) << "a sample still to be read was dropped";
        mostHeld = juce::jmax (mostHeld, wave.getNumSamples());

        // At equal rates the resampled wave is the input two samples late.
        const auto offset = (int) (position + ahead - 1 - wave.getFirstSample());
        ASSERT_FLOAT_EQ (wave.asBuffer().getSample (0, offset), (float) (position + ahead - 3) * 1.0e-6f);
    }

    EXPECT_LT (mostHeld, 2 * 65536 + ahead) << "a chunk or two and what is still to be read, not the range";
    EXPECT_EQ (window.extend (wave, length + 100), length) << "the audio ends where the file does";
    EXPECT_EQ (window.getEnd(), length);
    EXPECT_FALSE (window.hasFailed());
}

TEST (StreamedWave, ADecodeThatFailsStopsTheRenderAndLeavesNoFile)
{
    TempFolder folder;
    const auto target = folder / "out.wav";
    constexpr juce::int64 length = 480000, failAfter = 200000;

    auto stream = std::make_unique<CountingStream> (length, failAfter);
    PreparedWave prepared;
    prepared.wave = windowFrom (0, length);
    ASSERT_TRUE (prepared.wave.reserve (65536));
    prepared.sampleRate = rate;
    auto window = std::make_unique<StreamedWave> (std::move (stream), rate, StreamingResampler::Start {});
    const auto* streamed = window.get();
    prepared.supply = std::move (window);
    ASSERT_TRUE (prepareEngines (prepared).wasOk());

    Player player;
    player.loadPrepared (prepared, folder / "input.wav");

    ProgressMonitor monitor;
    monitor.shouldStop = [streamed] { return streamed->hasFailed(); };
    const auto result = player.renderNow (target, {}, monitor);

    EXPECT_TRUE (streamed->hasFailed());
    EXPECT_EQ (streamed->getResult().getErrorMessage(), "the data is damaged");
    EXPECT_TRUE (result.failed()) << "a render of a file that could not be read to its end";
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "no temporary file left";
}
} // namespace
