#include "StreamedWave.h"

StreamedWave::StreamedWave (std::unique_ptr<DecodedStream> decoded, double outputRate,
                            const StreamingResampler::Start& start)
    : stream (std::move (decoded)),
      resampled (*stream, outputRate, start),
      released (start.output)
{
}

void StreamedWave::release (Wave&, juce::int64 sample)
{
    // The samples are dropped when the next chunk needs room: one move of the little that is left
    // per chunk instead of one per block.
    released = juce::jmax (released, sample);
}

juce::int64 StreamedWave::extend (Wave& wave, juce::int64 end)
{
    while (wave.getFirstSample() + wave.getNumSamples() < end && ! resampled.hasEnded() && result.wasOk())
    {
        wave.discardFront ((int) juce::jmin ((juce::int64) wave.getNumSamples(), released - wave.getFirstSample()));

        try
        {
            result = resampled.appendChunk (wave);
        }
        catch (const std::bad_alloc&)
        {
            result = juce::Result::fail ("out of memory while reading the file");
        }

        // A file whose header only estimated its length may turn out to hold nothing.
        if (resampled.hasEnded() && resampled.getOutputLength() < 1)
            result = juce::Result::fail ("the file holds no audio");
    }

    return wave.getFirstSample() + wave.getNumSamples();
}

std::optional<juce::int64> StreamedWave::getEnd() const noexcept
{
    if (resampled.hasEnded())
        return resampled.getOutputLength();

    return {};
}
