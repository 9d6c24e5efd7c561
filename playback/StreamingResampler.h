#pragma once

#include "Wave.h"

#include <array>

// Resamples a file chunk by chunk into a Wave with the framework's 5-point Lagrange interpolator
// and gives exactly the samples that one pass over the whole file would: each channel's
// interpolator keeps its state from chunk to chunk, every chunk is interpolated only as far as
// its input certainly reaches, and what it leaves over starts the next chunk.
//
// The wave ends up trunc (input length / ratio) samples long, the last ones interpolated
// against silence past the end of the input, as one whole-file pass does. Not thread-safe;
// one loading thread uses it.
class StreamingResampler
{
public:
    // ratio: input samples per output sample (input rate / output rate).
    StreamingResampler (int numChannels, double ratio, int maxChunkSamples);

    // Appends the output that `numSamples` more input samples make possible. False when the wave
    // could not grow (out of memory); the wave then holds what was made before.
    bool push (const float* const* input, int numSamples, Wave& wave);

    // Ends the input and appends the remaining output. False when the wave could not grow.
    bool finish (Wave& wave);

    juce::int64 getInputLength() const noexcept { return inputLength; }

    // The output length that the whole input makes.
    static juce::int64 outputLengthFor (juce::int64 inputLength, double ratio) noexcept;

private:
    bool interpolate (int numOutputs, Wave& wave);
    bool makeRoom (Wave& wave, int numOutputs);
    void copyDelayed (int channel, const float* input, float* output, int count) noexcept;

    // At equal rates every output falls on an input sample, where the interpolator's polynomial
    // gives that sample exactly, this many samples late.
    static constexpr int equalRateDelay = 2;

    const int numChannels;
    const double ratio;
    std::array<juce::LagrangeInterpolator, Wave::maxChannels> interpolators;
    std::array<std::array<float, equalRateDelay>, Wave::maxChannels> delayed {}; // at equal rates
    juce::AudioBuffer<float> pending; // input not yet interpolated, per channel
    int numPending = 0;
    juce::int64 inputLength = 0;
};
