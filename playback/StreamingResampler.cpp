#include "StreamingResampler.h"

#include <cmath>

namespace
{
// An interpolator may take the input up to this many samples beyond ratio x outputs: the
// fraction it carries from the previous output and one sample of rounding.
constexpr int inputReserve = 2;

// Large arrays grow by half their size at a time, so a wave that outgrows its first estimate is
// not remapped chunk after chunk.
int grownCapacity (int capacityNeeded, int currentCapacity)
{
    const auto generous = (juce::int64) currentCapacity + currentCapacity / 2;
    return (int) juce::jlimit ((juce::int64) capacityNeeded, (juce::int64) std::numeric_limits<int>::max(), generous);
}
} // namespace

StreamingResampler::StreamingResampler (int channels, double inputPerOutput, int maxChunkSamples)
    : numChannels (channels),
      ratio (inputPerOutput),
      pending (channels, maxChunkSamples + (int) std::ceil (inputPerOutput) + 2 * inputReserve + 8)
{
    for (auto& interpolator : interpolators)
        interpolator.reset();
}

juce::int64 StreamingResampler::outputLengthFor (juce::int64 length, double inputPerOutput) noexcept
{
    return (juce::int64) std::floor ((double) length / inputPerOutput);
}

bool StreamingResampler::push (const float* const* input, int numSamples, Wave& wave)
{
    jassert (numPending + numSamples <= pending.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
        pending.copyFrom (channel, numPending, input[channel], numSamples);

    numPending += numSamples;
    inputLength += numSamples;

    const auto safeOutputs = (int) std::floor ((double) (numPending - inputReserve) / ratio);
    return safeOutputs <= 0 || interpolate (safeOutputs, wave);
}

bool StreamingResampler::finish (Wave& wave)
{
    const auto remaining = outputLengthFor (inputLength, ratio) - wave.getNumSamples();

    if (remaining <= 0)
        return true;

    // The whole-file pass feeds silence once the input has run out; so does this, from a tail
    // of zeros long enough for every remaining output.
    const auto silenceNeeded = (int) std::ceil ((double) remaining * ratio) + 2 * inputReserve;

    if (numPending + silenceNeeded > pending.getNumSamples())
        pending.setSize (numChannels, numPending + silenceNeeded, true, false, false);

    pending.clear (numPending, silenceNeeded);
    numPending += silenceNeeded;
    return interpolate ((int) remaining, wave);
}

bool StreamingResampler::makeRoom (Wave& wave, int numOutputs)
{
    const auto needed = (juce::int64) wave.getNumSamples() + numOutputs;

    if (needed > std::numeric_limits<int>::max())
        return false;

    return needed <= wave.getCapacity() || wave.reserve (grownCapacity ((int) needed, wave.getCapacity()));
}

bool StreamingResampler::interpolate (int numOutputs, Wave& wave)
{
    if (! makeRoom (wave, numOutputs))
        return false;

    int used = numOutputs;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Equal rates are the common case (a file at the device's rate); a delayed copy gives the
        // interpolator's samples without evaluating its polynomial five times per sample.
        if (ratio == 1.0)
            copyDelayed (channel, pending.getReadPointer (channel), wave.endOfChannel (channel), numOutputs);
        else
            used = interpolators[(size_t) channel].process (ratio, pending.getReadPointer (channel),
                                                            wave.endOfChannel (channel), numOutputs);
    }

    wave.commit (numOutputs);

    // Every channel's interpolator took the same number of inputs; the rest waits for the next chunk.
    numPending -= used;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = pending.getWritePointer (channel);
        std::copy (samples + used, samples + used + numPending, samples);
    }

    return true;
}

void StreamingResampler::copyDelayed (int channel, const float* input, float* output, int count) noexcept
{
    auto& held = delayed[(size_t) channel];

    for (int i = 0; i < count; ++i)
    {
        output[i] = held[0];
        held[0] = held[1];
        held[1] = input[i];
    }
}
