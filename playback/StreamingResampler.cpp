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

StreamingResampler::Start StreamingResampler::startFor (juce::int64 output, double inputPerOutput) noexcept
{
    Start start;
    start.output = juce::jmax ((juce::int64) 0, output);
    juce::int64 taken = start.output;
    int memorySize = equalRateDelay;

    if (inputPerOutput != 1.0)
    {
        // The interpolator's own steps (GenericInterpolator::process), in the same double
        // arithmetic: its position after millions of steps depends on every rounding on the way.
        auto position = 1.0;
        taken = 0;

        for (juce::int64 i = 0; i < start.output; ++i)
        {
            while (position >= 1.0)
            {
                ++taken;
                position -= 1.0;
            }

            position += inputPerOutput;
        }

        start.position = position;
        memorySize = lagrangeMemory;
    }

    start.firstInput = juce::jmax ((juce::int64) 0, taken - memorySize);
    start.remembered = (int) (taken - start.firstInput);
    return start;
}

StreamingResampler::StreamingResampler (int channels, double inputPerOutput, int maxChunkSamples,
                                        const Start& startingPoint)
    : numChannels (channels),
      ratio (inputPerOutput),
      start (startingPoint),
      pending (channels, maxChunkSamples + (int) std::ceil (inputPerOutput) + 2 * inputReserve + 8),
      inputLength (startingPoint.firstInput),
      outputLength (startingPoint.output)
{
    for (auto& interpolator : interpolators)
        interpolator.reset();

    if (start.remembered == 0)
        putInterpolatorsInPlace();
}

StreamingResampler::StreamingResampler (int channels, double inputPerOutput, int maxChunkSamples)
    : StreamingResampler (channels, inputPerOutput, maxChunkSamples, Start())
{
}

int StreamingResampler::remember (const float* const* input, int numSamples)
{
    const auto count = juce::jmin (numSamples, start.remembered - numRemembered);
    const auto memorySize = ratio == 1.0 ? equalRateDelay : lagrangeMemory;

    // The remembered samples are the last of the memory; silence stands before them, as before
    // the first sample of the file.
    for (int channel = 0; channel < numChannels; ++channel)
        std::copy (input[channel], input[channel] + count,
                   memory[(size_t) channel].begin() + (memorySize - start.remembered) + numRemembered);

    numRemembered += count;
    inputLength += count;

    if (numRemembered == start.remembered)
        putInterpolatorsInPlace();

    return count;
}

void StreamingResampler::putInterpolatorsInPlace()
{
    inPlace = true;

    if (start.output == 0)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto& remembered = memory[(size_t) channel];

        if (ratio == 1.0)
        {
            std::copy (remembered.begin(), remembered.begin() + equalRateDelay, delayed[(size_t) channel].begin());
            continue;
        }

        // The framework's interpolator has no setter for its state, but two calls reach it: the
        // first takes one sample and leaves it 4 samples short, the second takes the other four
        // and ends exactly at the position (0 + position adds nothing to round).
        float discarded = 0.0f;
        auto& interpolator = interpolators[(size_t) channel];
        interpolator.reset();
        interpolator.process (4.0, remembered.data(), &discarded, 1);
        interpolator.process (start.position, remembered.data() + 1, &discarded, 1);
    }
}

juce::int64 StreamingResampler::outputLengthFor (juce::int64 length, double inputPerOutput) noexcept
{
    return (juce::int64) std::floor ((double) length / inputPerOutput);
}

bool StreamingResampler::push (const float* const* input, int numSamples, Wave& wave)
{
    if (! inPlace)
    {
        const auto taken = remember (input, numSamples);
        std::array<const float*, Wave::maxChannels> rest {};

        for (int channel = 0; channel < numChannels; ++channel)
            rest[(size_t) channel] = input[channel] + taken;

        return taken == numSamples || push (rest.data(), numSamples - taken, wave);
    }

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
    // An input that ended within the remembered samples leaves silence in their place.
    if (! inPlace)
        putInterpolatorsInPlace();

    const auto remaining = outputLengthFor (inputLength, ratio) - outputLength;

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
    outputLength += numOutputs;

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
