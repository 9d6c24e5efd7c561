#pragma once

#include "Wave.h"

#include <array>

// Resamples a file chunk by chunk into a Wave with the framework's 5-point Lagrange interpolator
// and gives exactly the samples that one pass over the whole file would: each channel's
// interpolator keeps its state from chunk to chunk, every chunk is interpolated only as far as
// its input certainly reaches, and what it leaves over starts the next chunk.
//
// The wave ends up trunc (input length / ratio) samples long, the last ones interpolated
// against silence past the end of the input, as one whole-file pass does. It may also start at
// any output sample of that pass (a render of a range): the interpolator is then put in the state
// the pass has there, so every sample it makes is still the pass's own. Not thread-safe; one
// loading or rendering thread uses it.
class StreamingResampler
{
public:
    // Where the pass stands before it makes output sample `output`: how many input samples it
    // has taken, its interpolator's position between them, and the input samples that the
    // interpolator remembers, which are fed first.
    struct Start
    {
        juce::int64 output = 0;
        juce::int64 firstInput = 0; // the first input sample to push: the remembered ones, then the rest
        int remembered = 0;         // how many of the pushed samples are memory (those before are silence)
        double position = 1.0;      // the interpolator's position, as a fresh one has it
    };

    // Finds the state by counting the pass's steps, without interpolating: time in proportion to
    // `output` at unequal rates, none at equal rates.
    static Start startFor (juce::int64 output, double ratio) noexcept;

    // ratio: input samples per output sample (input rate / output rate). The samples pushed begin
    // at start.firstInput, the output at start.output; without a start, both at the beginning.
    StreamingResampler (int numChannels, double ratio, int maxChunkSamples, const Start& start);
    StreamingResampler (int numChannels, double ratio, int maxChunkSamples);

    // Appends the output that `numSamples` more input samples make possible. False when the wave
    // could not grow (out of memory); the wave then holds what was made before.
    bool push (const float* const* input, int numSamples, Wave& wave);

    // Ends the input and appends the remaining output. False when the wave could not grow.
    bool finish (Wave& wave);

    // Input samples taken and output samples made, counted from the start of the whole pass.
    juce::int64 getInputLength() const noexcept { return inputLength; }
    juce::int64 getOutputLength() const noexcept { return outputLength; }

    // The output length that the whole input makes.
    static juce::int64 outputLengthFor (juce::int64 inputLength, double ratio) noexcept;

private:
    // Takes the remembered samples from the front of the input; returns how many it took.
    int remember (const float* const* input, int numSamples);
    void putInterpolatorsInPlace();
    bool interpolate (int numOutputs, Wave& wave);
    bool makeRoom (Wave& wave, int numOutputs);
    void copyDelayed (int channel, const float* input, float* output, int count) noexcept;

    // At equal rates every output falls on an input sample, where the interpolator's polynomial
    // gives that sample exactly, this many samples late.
    static constexpr int equalRateDelay = 2;
    // What the Lagrange interpolator remembers: its five last input samples.
    static constexpr int lagrangeMemory = 5;

    const int numChannels;
    const double ratio;
    const Start start;
    std::array<std::array<float, lagrangeMemory>, Wave::maxChannels> memory {};
    int numRemembered = 0;
    bool inPlace = false; // the interpolators are where the pass has them at start.output
    std::array<juce::LagrangeInterpolator, Wave::maxChannels> interpolators;
    std::array<std::array<float, equalRateDelay>, Wave::maxChannels> delayed {}; // at equal rates
    juce::AudioBuffer<float> pending; // input not yet interpolated, per channel
    int numPending = 0;
    juce::int64 inputLength = 0, outputLength = 0;
};
