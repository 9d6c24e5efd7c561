#include "StreamOutput.h"

StreamOutput::~StreamOutput()
{
    close();
}

bool StreamOutput::open (const juce::File& file, double sampleRate, int numChannels)
{
    close();

    if (file.isDirectory() || (file.existsAsFile() && ! file.deleteFile()))
        return false;

    auto fileStream = std::make_unique<juce::FileOutputStream> (file);

    if (! fileStream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (wavFormat.createWriterFor (fileStream.get(),
                                                                                sampleRate,
                                                                                (unsigned int) numChannels,
                                                                                16,
                                                                                juce::StringPairArray (false),
                                                                                0));
    if (writer == nullptr)
        return false;

    fileStream.release(); // the writer owns the file stream now and closes it with itself

    // The header is written at once, so even a stream closed before any block is a valid WAV file.
    writer->flush();

    const juce::ScopedLock sl (streamLock);
    streamWriter = std::move (writer);
    return true;
}

void StreamOutput::close()
{
    const juce::ScopedLock sl (streamLock);

    if (streamWriter != nullptr)
    {
        streamWriter->flush();
        streamWriter.reset();
    }
}

bool StreamOutput::isOpen() const
{
    const juce::ScopedLock sl (streamLock);
    return streamWriter != nullptr;
}

void StreamOutput::writeBlock (const juce::AudioSourceChannelInfo& block)
{
    std::array<const float*, maxFileChannels> channels {};
    const auto numChannels = juce::jmin (block.buffer->getNumChannels(), maxFileChannels);

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = block.buffer->getReadPointer (c, block.startSample);

    writeChannels (channels.data(), numChannels, block.numSamples);
}

void StreamOutput::writeRenderedBlock (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    writeChannels (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples);
}

void StreamOutput::writeChannels (const float* const* channels, int numChannels, int numSamples)
{
    const juce::ScopedLock sl (streamLock);

    if (streamWriter == nullptr)
        return;

    // Block channels beyond the file's are dropped; file channels beyond the block's are silence.
    const auto channelsToWrite = juce::jmin (numChannels, (int) streamWriter->getNumChannels());

    if (channelsToWrite <= 0)
        return;

    // Write and flush failures lose this block only; the audio thread has no one to tell.
    streamWriter->writeFromFloatArrays (channels, channelsToWrite, numSamples);
    streamWriter->flush();
}
