#include "WaveDecoder.h"

#include "StreamingResampler.h"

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

juce::String megabytes (double bytes)
{
    return juce::String (std::ceil (bytes / (1024.0 * 1024.0)), 0) + " MB";
}

double memoryForOneWave()
{
    return (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0 * memoryShareForOneWave;
}

void replaceNonFiniteWithSilence (float* const* channels, int numChannels, int numSamples)
{
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (channels[channel][i]))
                channels[channel][i] = 0.0f;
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

    const auto length = stream.declaredLength;

    if (length <= 0)
        return juce::Result::fail ("the file holds no audio");

    const auto resampledLength = StreamingResampler::outputLengthFor (length, fileRate / outputRate);

    if (resampledLength < 1)
        return juce::Result::fail ("the file's " + juce::String (length) + " samples at "
                                   + juce::String (fileRate, 0) + " Hz make no audio at " + juce::String (outputRate, 0) + " Hz");

    constexpr auto maxSamples = (juce::int64) std::numeric_limits<int>::max();

    if (length > maxSamples || resampledLength > maxSamples)
        return juce::Result::fail ("the file is too long: at most " + juce::String (maxSamples)
                                   + " samples per channel can be held");

    const auto bytesNeeded = (double) numChannels * (double) resampledLength * (double) sizeof (float);

    if (bytesNeeded > memoryForOneWave())
        return juce::Result::fail ("the file needs " + megabytes (bytesNeeded) + " of memory to load, more than this computer can spare");

    return juce::Result::ok();
}

juce::Result outOfMemory (const Wave& wave)
{
    const auto bytes = (double) wave.getNumChannels() * (double) wave.getCapacity() * (double) sizeof (float);
    return juce::Result::fail ("out of memory while loading the file (" + megabytes (bytes) + " needed)");
}
} // namespace

juce::Result decodeWave (DecodedStream& stream, double outputRate, int maxChannels, Wave& wave, const ProgressMonitor& monitor)
{
    if (const auto header = checkHeader (stream, outputRate, maxChannels); header.failed())
        return header;

    const auto numChannels = stream.numChannels;
    const auto ratio = stream.sampleRate / outputRate;
    const auto declaredLength = stream.declaredLength;

    Wave decoded (numChannels);

    // The declared length is only an estimate: room beyond what arrives is given back at the end.
    if (! decoded.reserve ((int) StreamingResampler::outputLengthFor (declaredLength, ratio)))
        return outOfMemory (decoded);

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

            replaceNonFiniteWithSilence (chunk.getArrayOfWritePointers(), numChannels, count);

            if (! resampler.push (chunk.getArrayOfReadPointers(), count, decoded))
                return outOfMemory (decoded);

            monitor.report (juce::jmin (1.0, (double) resampler.getInputLength() / (double) declaredLength));
        }

        if (! resampler.finish (decoded))
            return outOfMemory (decoded);
    }
    catch (const std::bad_alloc&)
    {
        return outOfMemory (decoded);
    }

    if (decoded.getNumSamples() < 1)
        return juce::Result::fail ("the file holds no audio");

    decoded.shrinkToFit();
    wave = std::move (decoded);
    return juce::Result::ok();
}
