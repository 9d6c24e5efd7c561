#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The bytes of one audio file, opened once. Every reader made from it reads that open
// descriptor, never the path again: the decoder process opens its file this way before it
// confines itself to reading that descriptor alone.
//
// Threads: the streams it makes are independent (each keeps its own position and reads with
// pread), but each is used by one thread at a time.
class DecoderInput final : public std::enable_shared_from_this<DecoderInput>
{
public:
    // Null when the file cannot be opened for reading (`error` then holds errno).
    static std::shared_ptr<DecoderInput> open (const juce::File& file, int& error);

    ~DecoderInput();

    // The file's full path, for the formats that go by its extension; never opened again.
    const juce::File& getFile() const noexcept { return file; }
    int getDescriptor() const noexcept { return descriptor; }
    juce::int64 getSize() const noexcept { return size; }

    // A stream over the whole file from its start, which keeps this input open while it lives.
    std::unique_ptr<juce::InputStream> createStream() const;

private:
    DecoderInput (juce::File file, int descriptor, juce::int64 size);

    juce::File file;
    int descriptor = -1;
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (DecoderInput)
};
