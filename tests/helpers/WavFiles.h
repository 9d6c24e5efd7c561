#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Writing test material to WAV files and reading WAV files back, for tests that judge what the
// program wrote to disk.
namespace WavFiles
{
// Writes the buffer as a WAV file of 16-bit samples (or 24, or 32-bit float, which keeps samples
// beyond full scale), replacing any file there.
inline bool write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 16)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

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
    auto stream = file.createInputStream();

    // The framework's WAV reader does not expect to be handed no stream (a file not there yet).
    if (stream == nullptr)
        return contents;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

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
inline float maxDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                            int channelB, int startA = 0, int startB = 0, int numSamples = -1)
{
    if (numSamples < 0)
        numSamples = juce::jmin (a.getNumSamples() - startA, b.getNumSamples() - startB);

    float largest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        largest = juce::jmax (largest,
                              std::abs (a.getSample (channelA, startA + i) - b.getSample (channelB, startB + i)));

    return largest;
}
} // namespace WavFiles
