#include "WaveDecoder.h"

#include "StreamingResampler.h"
#include "Velmar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// The wave may take at most this share of the machine's memory.
constexpr double memoryShareForOneWave = 0.5;

// Samples per channel decoded and resampled at a time: large enough that the per-chunk work
// vanishes beside the samples, small enough to be cancelled at once and to cost little memory.
constexpr int chunkSamples = 1 << 16;

// Rates that real audio files have. A header with a rate outside them is damaged, and believing
// it would turn a few kilobytes into gigabytes of resampled wave (or nothing at all).
constexpr double lowestFileRate = 1000.0, highestFileRate = 768000.0;

juce::String megabytes (double bytes)
{
    return juce::String (std::ceil (bytes / (1024.0 * 1024.0)), 0) + " MB";
}

double memoryForOneWave()
{
    return (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0 * memoryShareForOneWave;
}

// Samples that are not finite numbers become silence, and finite ones beyond any level real audio
// has are held at it: one damaged sample can neither silence nor blast the rest of the playback.
// Returns whether any sample was held.
bool boundSamples (float* const* channels, int numChannels, int numSamples)
{
    constexpr auto bound = plausibleMagnitude;
    static_assert (bound <= VelmarLimits::maxInputMagnitude, "the engine's arithmetic must be safe there");
    bool held = false;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            auto& sample = channels[channel][i];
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

    for (int channel = 0; channel < wave.getNumChannels(); ++channel)
        channels[(size_t) channel] = wave.endOfChannel (channel) - (wave.getNumSamples() - from);

    boundSamples (channels.data(), wave.getNumChannels(), wave.getNumSamples() - from);
}

// The framework's buffers count samples in 32 bits.
constexpr auto maxWaveSamples = (juce::int64) std::numeric_limits<int>::max();

double bytesFor (int numChannels, double samples)
{
    return (double) numChannels * samples * (double) sizeof (float);
}

juce::Result tooLong()
{
    return juce::Result::fail ("the file is too long: at most " + juce::String (maxWaveSamples)
                               + " samples per channel can be held");
}

juce::Result needsTooMuchMemory (double bytesNeeded)
{
    return juce::Result::fail ("the file needs " + megabytes (bytesNeeded)
                               + " of memory to load, more than this computer can spare");
}

juce::Result checkHeader (const DecodedStream& stream, double outputRate, int maxChannels)
{
    const auto numChannels = stream.numChannels;

    if (numChannels < 1)
        return juce::Result::fail ("the file declares no audio channels");

    if (numChannels > maxChannels)
        return juce::Result::fail ("the file has " + juce::String (numChannels) + " channels; at most "
                                   + juce::String (maxChannels) + " can be played");

    const auto fileRate = stream.sampleRate;

    if (! std::isfinite (fileRate) || fileRate <= 0.0)
        return juce::Result::fail ("the file declares no valid sample rate");

    if (fileRate < lowestFileRate || fileRate > highestFileRate)
        return juce::Result::fail ("the file declares a sample rate of " + juce::String (fileRate, 0)
                                   + " Hz, which no audio file has (" + juce::String (lowestFileRate, 0) + " to "
                                   + juce::String (highestFileRate, 0) + " Hz); it is damaged");

    // A length the stream only estimates is not held against the file: the decode finds out
    // what the file really holds, and the limits below are applied as the wave grows.
    if (! stream.lengthIsExact)
        return juce::Result::ok();

    const auto length = stream.declaredLength;

    if (length <= 0)
        return juce::Result::fail ("the file holds no audio");

    const auto resampledLength = StreamingResampler::outputLengthFor (length, fileRate / outputRate);

    if (resampledLength < 1)
        return juce::Result::fail ("the file's " + juce::String (length) + " samples at " + juce::String (fileRate, 0)
                                   + " Hz make no audio at " + juce::String (outputRate, 0) + " Hz");

    if (length > maxWaveSamples || resampledLength > maxWaveSamples)
        return tooLong();

    const auto bytesNeeded = bytesFor (numChannels, (double) resampledLength);

    if (bytesNeeded > memoryForOneWave())
        return needsTooMuchMemory (bytesNeeded);

    return juce::Result::ok();
}

// `samples` per channel: the whole resampled wave as far as it is known, not the room that could
// not be had (which is none when the first reservation fails).
juce::Result outOfMemory (int numChannels, double samples)
{
    return juce::Result::fail ("out of memory while loading the file (" + megabytes (bytesFor (numChannels, samples))
                               + " needed)");
}
} // namespace

juce::Result decodeWave (DecodedStream& stream, double outputRate, int maxChannels, Wave& wave,
                         const ProgressMonitor& monitor, bool* samplesHeld)
{
    if (const auto header = checkHeader (stream, outputRate, maxChannels); header.failed())
        return header;

    const auto numChannels = stream.numChannels;
    const auto ratio = stream.sampleRate / outputRate;
    const auto declaredLength = stream.declaredLength;

    Wave decoded (numChannels);

    // Room for the declared length; a length the stream only estimates gets a few minutes at most
    // and the wave grows as the audio really arrives. Room beyond what arrives is given back.
    const auto estimate = (double) StreamingResampler::outputLengthFor (juce::jmax ((juce::int64) 0, declaredLength),
                                                                        ratio);
    const auto room = juce::jmin (estimate, stream.lengthIsExact ? (double) maxWaveSamples : (double) (1 << 24),
                                  memoryForOneWave() / bytesFor (numChannels, 1.0));

    // What the whole wave needs, as far as the header tells, with what has been made so far.
    const auto needed = [&] (double more) { return juce::jmax (estimate, (double) decoded.getNumSamples() + more); };

    if (! decoded.reserve ((int) room))
        return outOfMemory (numChannels, needed (room));

    try
    {
        StreamingResampler resampler (numChannels, ratio, chunkSamples);
        juce::AudioBuffer<float> chunk (numChannels, chunkSamples);

        for (;;)
        {
            if (monitor.stopRequested())
                return juce::Result::fail (cancelledReason);

            const auto count = stream.read (chunk.getArrayOfWritePointers(), chunkSamples);

            if (count < 0)
                return juce::Result::fail (stream.failureReason());

            if (count == 0)
                break;

            if (boundSamples (chunk.getArrayOfWritePointers(), numChannels, count) && samplesHeld != nullptr)
                *samplesHeld = true;

            if (resampler.getInputLength() + count > maxWaveSamples)
                return tooLong();

            const auto resampledBefore = decoded.getNumSamples();

            if (! resampler.push (chunk.getArrayOfReadPointers(), count, decoded))
                return outOfMemory (numChannels, needed (count / ratio));

            boundResampledSamples (decoded, resampledBefore);

            if (bytesFor (numChannels, decoded.getNumSamples()) > memoryForOneWave())
                return needsTooMuchMemory (bytesFor (numChannels, decoded.getNumSamples()));

            // A stream that does not know its length shows no share done until it has ended.
            if (declaredLength > 0)
                monitor.report (juce::jmin (0.99, (double) resampler.getInputLength() / (double) declaredLength));
        }

        const auto resampledBefore = decoded.getNumSamples();

        if (! resampler.finish (decoded))
            return outOfMemory (numChannels, needed (chunkSamples / ratio));

        boundResampledSamples (decoded, resampledBefore);
    }
    catch (const std::bad_alloc&)
    {
        return outOfMemory (numChannels, needed (chunkSamples / ratio));
    }

    if (decoded.getNumSamples() < 1)
        return juce::Result::fail ("the file holds no audio");

    decoded.shrinkToFit();
    wave = std::move (decoded);
    monitor.report (1.0);
    return juce::Result::ok();
}
