#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reading WAV files back, for tests that judge what the program wrote to disk.
namespace WavCheck
{
struct Contents
{
    bool valid = false;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::AudioBuffer<float> audio;
};

// Reads the whole file as it is on disk now; `valid` is false when it is not a WAV file.
inline Contents read (const juce::File& file)
{
    Contents contents;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return contents;

    contents.valid = true;
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return contents;
}

// The largest difference between two channels over their common length.
inline float maxDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB,
                            int startA = 0, int startB = 0, int numSamples = -1)
{
    if (numSamples < 0)
        numSamples = juce::jmin (a.getNumSamples() - startA, b.getNumSamples() - startB);

    float largest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        largest = juce::jmax (largest, std::abs (a.getSample (channelA, startA + i) - b.getSample (channelB, startB + i)));

    return largest;
}
} // namespace WavCheck
