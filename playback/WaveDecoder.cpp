#include "WaveDecoder.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
// The decoded and the resampled wave live side by side while a file loads; together they
// may take at most this share of the machine's memory.
constexpr double memoryShareForOneLoad = 0.5;

bool storesPlainSamples (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

// Uncompressed formats cannot hold more frames than their stream has bytes for; a header
// that declares more (a truncated download, a hand-edited length) is believed only that far.
juce::int64 framesTheFileHolds (juce::AudioFormatReader& reader)
{
    const auto declared = reader.lengthInSamples;
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if (! storesPlainSamples (reader) || reader.input == nullptr || bytesPerFrame <= 0)
        return declared;

    const auto streamBytes = reader.input->getTotalLength();

    if (streamBytes < 0)
        return declared;

    return juce::jmin (declared, streamBytes / bytesPerFrame);
}

juce::String megabytes (double bytes)
{
    return juce::String (std::ceil (bytes / (1024.0 * 1024.0)), 0) + " MB";
}

void replaceNonFiniteWithSilence (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

void resample (const juce::AudioBuffer<float>& source, double ratio, juce::AudioBuffer<float>& target)
{
    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        // Handing over the source length makes the interpolator feed zeros rather than read
        // past the end when rounding asks for one sample more than the file has.
        interpolator.process (ratio, source.getReadPointer (channel), target.getWritePointer (channel),
                              target.getNumSamples(), source.getNumSamples(), 0);
    }
}
} // namespace

juce::Result decodeWave (juce::AudioFormatReader& reader, double outputRate, int maxChannels,
                         juce::AudioBuffer<float>& wave)
{
    const auto numChannels = (int) reader.numChannels;

    if (numChannels < 1)
        return juce::Result::fail ("the file declares no audio channels");

    if (numChannels > maxChannels)
        return juce::Result::fail ("the file has " + juce::String (numChannels) + " channels; at most "
                                   + juce::String (maxChannels) + " can be played");

    const auto fileRate = reader.sampleRate;

    if (! std::isfinite (fileRate) || fileRate <= 0.0)
        return juce::Result::fail ("the file declares no valid sample rate");

    const auto length = framesTheFileHolds (reader);

    if (length <= 0)
        return juce::Result::fail ("the file holds no audio");

    const auto ratio = fileRate / outputRate;
    const auto resampledLength = std::floor ((double) length / ratio);

    if (resampledLength < 1.0)
        return juce::Result::fail ("the file's " + juce::String (length) + " samples at "
                                   + juce::String (fileRate, 0) + " Hz make no audio at " + juce::String (outputRate, 0) + " Hz");

    constexpr auto maxSamples = (double) std::numeric_limits<int>::max();

    if ((double) length > maxSamples || resampledLength > maxSamples)
        return juce::Result::fail ("the file is too long: at most " + juce::String (std::numeric_limits<int>::max())
                                   + " samples per channel can be held");

    const auto bytesNeeded = (double) numChannels * ((double) length + resampledLength) * (double) sizeof (float);
    const auto bytesAvailable = (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0;

    if (bytesNeeded > bytesAvailable * memoryShareForOneLoad)
        return juce::Result::fail ("the file needs " + megabytes (bytesNeeded) + " of memory to load, more than this computer can spare");

    try
    {
        juce::AudioBuffer<float> decoded (numChannels, (int) length);

        if (! reader.read (&decoded, 0, (int) length, 0, true, true))
            return juce::Result::fail ("the file could not be decoded");

        replaceNonFiniteWithSilence (decoded);

        juce::AudioBuffer<float> resampled (numChannels, (int) resampledLength);
        resample (decoded, ratio, resampled);
        wave = std::move (resampled);
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("out of memory while loading the file (" + megabytes (bytesNeeded) + " needed)");
    }

    return juce::Result::ok();
}
