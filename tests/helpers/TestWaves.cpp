/*
 * Converts between interleaved sample vectors, JUCE audio buffers and in-memory WAV bytes, using
 * JUCE's WAV format for both writing and reading.
 */
#include "TestWaves.h"

namespace TestWaves
{
juce::AudioBuffer<float> toBuffer (const std::vector<float>& interleaved, int numChannels)
{
    // Trailing samples that do not make a whole frame are dropped.
    const auto numSamples = (int) (interleaved.size() / (size_t) numChannels);
    return makeBuffer (numChannels, numSamples,
                       [&] (int channel, int i) { return interleaved[(size_t) (i * numChannels + channel)]; });
}

juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    {
        // The writer takes ownership of the stream only when it is created, so the stream is
        // released after the null check. The inner scope destroys the writer before bytes is
        // returned, so the finished file is complete in the block.
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bitsPerSample, {}, 0));

        if (writer == nullptr)
            return {};

        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return bytes;
}

std::unique_ptr<juce::AudioFormatReader> wavReader (const juce::MemoryBlock& bytes)
{
    // The MemoryInputStream keeps its own copy of the bytes, and the reader owns that stream, so
    // the block may go away after the call.
    return std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, true), true));
}
}
