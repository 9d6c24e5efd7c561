#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// WAV material made in code for framework tests, held in memory (WavFiles.h writes and
// reads files).
namespace TestWaves
{
// A buffer holding an interleaved signal.
juce::AudioBuffer<float> toBuffer (const std::vector<float>& interleaved, int numChannels);

// Every channel of `buffer` filled with fill (channel, sample).
template <typename Fill>
juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples, Fill fill)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (float) fill (channel, i));

    return buffer;
}

// The bytes of a WAV file holding `buffer` (bitsPerSample 32 writes floats).
juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample);

// A reader of WAV bytes, as the program's format manager would make for a file.
std::unique_ptr<juce::AudioFormatReader> wavReader (const juce::MemoryBlock& bytes);
}
