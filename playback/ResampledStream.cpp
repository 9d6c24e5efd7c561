/*
 * Feeds a decoded stream through the streaming resampler one chunk at a time and appends what it
 * makes to a wave. appendChunk reads a chunk and passes it to pushChunk, which drops input lying
 * before the starting point, bounds what remains and pushes it. At the stream's end appendChunk
 * asks the resampler to finish instead. The output is bounded again after each push or finish, and
 * held gathers whether any finite input sample was pulled back.
 */
#include "ResampledStream.h"

#include "Velmar.h"

#include <array>
#include <cmath>

namespace
{
static_assert (plausibleMagnitude <= VelmarLimits::maxInputMagnitude, "the engine's arithmetic must be safe there");

// Returns whether any finite sample was held.
bool boundSamples (float* const* channels, int numChannels, int numSamples)
{
    constexpr auto bound = plausibleMagnitude;
    bool held = false;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            auto& sample = channels[channel][i];
            // Non-finite samples become 0 without counting as held; a finite one counts only when
            // clamping changed it, so 80.0 becomes 64.0 and sets held while 12.0 passes unchanged.
            const auto bounded = std::isfinite (sample) ? juce::jlimit (-bound, bound, sample) : 0.0f;
            held = held || (bounded != sample && std::isfinite (sample));
            sample = bounded;
        }

    return held;
}

// The interpolator overshoots between samples, so what it makes from samples held at the bound
// can exceed it; the samples it made since `from` are held again.
void boundResampledSamples (Wave& wave, int from)
{
    std::array<float*, Wave::maxChannels> channels {};

    // The new samples are the last getNumSamples() - from of each channel, so each pointer is
    // found back from the channel's end: with 1000 samples and from 900, it points 100 before the
    // end.
    for (int channel = 0; channel < wave.getNumChannels(); ++channel)
        channels[(size_t) channel] = wave.endOfChannel (channel) - (wave.getNumSamples() - from);

    boundSamples (channels.data(), wave.getNumChannels(), wave.getNumSamples() - from);
}

juce::Result outOfMemoryFor (const Wave& wave)
{
    return ResampledStream::outOfMemory (wave.getNumChannels(), (double) wave.getCapacity());
}
} // namespace

ResampledStream::ResampledStream (DecodedStream& decoded, double outputRate,
                                  const StreamingResampler::Start& startingPoint)
    : stream (decoded),
      ratio (decoded.sampleRate / outputRate),
      start (startingPoint),
      resampler (decoded.numChannels, ratio, chunkSamples, start),
      chunk (decoded.numChannels, chunkSamples),
      inputPosition (decoded.firstFrame)
{
    jassert (inputPosition <= start.firstInput);
}

juce::Result ResampledStream::outOfMemory (int numChannels, double samples)
{
    // For example 2 channels of 48,000,000 samples take 384,000,000 bytes, reported as 367 MB
    // after rounding up.
    const auto bytes = (double) numChannels * samples * (double) sizeof (float);
    return juce::Result::fail ("out of memory while loading the file ("
                               + juce::String (std::ceil (bytes / (1024.0 * 1024.0)), 0) + " MB needed)");
}

StreamingResampler::Start ResampledStream::startFor (juce::int64 firstSample, double fileRate, double outputRate) noexcept
{
    return StreamingResampler::startFor (firstSample, fileRate / outputRate);
}

juce::Result ResampledStream::appendChunk (Wave& wave)
{
    jassert (wave.getFirstSample() + wave.getNumSamples() == getOutputLength());

    if (ended)
        return juce::Result::ok();

    const auto count = stream.read (chunk.getArrayOfWritePointers(), chunkSamples);

    // A negative count is taken as failure and zero as the end of the audio.
    if (count < 0)
        return juce::Result::fail (stream.failureReason());

    if (count > 0)
        return pushChunk (count, wave);

    ended = true;

    // Audio that ends before the sample the output starts with makes no output at all.
    if (StreamingResampler::outputLengthFor (inputPosition, ratio) <= start.output)
        return juce::Result::ok();

    const auto before = wave.getNumSamples();

    // finish writes what the resampler still holds; false means the wave could not grow.
    if (! resampler.finish (wave))
        return outOfMemoryFor (wave);

    boundResampledSamples (wave, before);
    return juce::Result::ok();
}

juce::Result ResampledStream::pushChunk (int count, Wave& wave)
{
    // What lies before the input the resampler starts from is read only to be passed.
    const auto skipped = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, start.firstInput - inputPosition);
    inputPosition += count;

    if (skipped == count)
        return juce::Result::ok();

    std::array<float*, Wave::maxChannels> channels {};

    for (int channel = 0; channel < stream.numChannels; ++channel)
        channels[(size_t) channel] = chunk.getWritePointer (channel, skipped);

    // boundSamples is evaluated first, so bounding always happens, and the or keeps held set once
    // any chunk set it.
    held = boundSamples (channels.data(), stream.numChannels, count - skipped) || held;

    const auto before = wave.getNumSamples();

    if (! resampler.push (channels.data(), count - skipped, wave))
        return outOfMemoryFor (wave);

    boundResampledSamples (wave, before);
    return juce::Result::ok();
}
