#include "WaveDecoder.h"

#include "ResampledStream.h"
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
    if (const auto format = checkDecodedFormat (stream, maxChannels); format.failed())
        return format;

    const auto numChannels = stream.numChannels;
    const auto fileRate = stream.sampleRate;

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

} // namespace

juce::Result checkDecodedFormat (const DecodedStream& stream, int maxChannels)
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

    return juce::Result::ok();
}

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
        return juce::Result::fail ("out of memory while loading the file (" + megabytes (bytesFor (numChannels, room))
                                   + " needed)");

    ResampledStream resampled (stream, outputRate);

    try
    {
        while (! resampled.hasEnded())
        {
            if (monitor.stopRequested())
                return juce::Result::fail (cancelledReason);

            if (const auto appended = resampled.appendChunk (decoded); appended.failed())
                return appended;

            if (resampled.getInputLength() > maxWaveSamples)
                return tooLong();

            if (bytesFor (numChannels, decoded.getNumSamples()) > memoryForOneWave())
                return needsTooMuchMemory (bytesFor (numChannels, decoded.getNumSamples()));

            // A stream that does not know its length shows no share done until it has ended.
            if (declaredLength > 0)
                monitor.report (juce::jmin (0.99, (double) resampled.getInputLength() / (double) declaredLength));
        }
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("out of memory while loading the file");
    }

    if (decoded.getNumSamples() < 1)
        return juce::Result::fail ("the file holds no audio");

    if (samplesHeld != nullptr)
        *samplesHeld = resampled.heldSamples();

    decoded.shrinkToFit();
    wave = std::move (decoded);
    monitor.report (1.0);
    return juce::Result::ok();
}
