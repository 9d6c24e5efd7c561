/*
 * Applies short gain ramps in place. fadeOut silences a block and arms a fade-in, and fadeInIfDue
 * spreads that fade-in across as many blocks as it needs.
 */
#include "OutputRamp.h"

#include <cmath>

void OutputRamp::prepare (double sampleRate) noexcept
{
    // At least one sample long. For example, at 48 kHz the ramp is ceil(0.005 × 48000) = 240
    // samples.
    rampLength = juce::jmax (1, (int) std::ceil (rampSeconds * sampleRate));
    // Starts with no fade-in due.
    rampPosition = rampLength;
}

void OutputRamp::fadeOut (const juce::AudioSourceChannelInfo& block) noexcept
{
    const auto length = juce::jmin (rampLength, block.numSamples);
    auto& buffer = *block.buffer;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        buffer.applyGainRamp (channel, block.startSample, length, 1.0f, 0.0f);
        buffer.clear (channel, block.startSample + length, block.numSamples - length);
    }

    rampPosition = 0;
}

void OutputRamp::fadeInIfDue (const juce::AudioSourceChannelInfo& block) noexcept
{
    if (! isFadingIn())
        return;

    const auto length = juce::jmin (rampLength - rampPosition, block.numSamples);
    // Example: a 240-sample ramp with 128-sample blocks goes from 0 to 128/240 in the first block,
    // then from 128/240 to 1 over 112 samples in the next.
    const auto from = (float) rampPosition / (float) rampLength,
               to = (float) (rampPosition + length) / (float) rampLength;
    auto& buffer = *block.buffer;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.applyGainRamp (channel, block.startSample, length, from, to);

    rampPosition += length;
}
