#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The WAV file that the live output (and an offline render) is written to: 16-bit PCM at the
// device rate with the wave's channel count. The header is brought up to date after every block,
// so the file on disk is a complete WAV file at any moment, also while it is still growing.
//
// Threads: open and close run on the message thread, writeBlock on the audio thread and
// writeRenderedBlock on the render thread. The writer is only ever stored, written to or destroyed
// under streamLock, so a block is never written to a closed file.
class StreamOutput
{
public:
    StreamOutput() = default;
    ~StreamOutput();

    // Replaces any file at that path by an empty WAV file and keeps its writer open. Returns false,
    // with nothing open, when the file or its writer cannot be created. Any previous file is closed.
    bool open (const juce::File& file, double sampleRate, int numChannels);

    // Flushes and closes the file, if one is open.
    void close();

    bool isOpen() const;

    // Real time: appends the block's first channels (up to the file's channel count; missing
    // channels become silence) and updates the header. Allocates no memory of its own and takes
    // only streamLock; the disk write itself is not real-time safe.
    void writeBlock (const juce::AudioSourceChannelInfo& block);

    // Appends the first numSamples of the buffer's channels and updates the header (offline render).
    void writeRenderedBlock (const juce::AudioBuffer<float>& buffer, int numSamples);

private:
    void writeChannels (const float* const* channels, int numChannels, int numSamples);

    static constexpr int maxFileChannels = 64;

    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatWriter> streamWriter;
    juce::CriticalSection streamLock;

    JUCE_DECLARE_NON_COPYABLE (StreamOutput)
};
