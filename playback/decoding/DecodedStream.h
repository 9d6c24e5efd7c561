#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "DecoderInput.h"

#include <memory>

// The samples of one audio file in order, chunk by chunk, as floats, whatever decodes them.
// What its header declares is given as read; a loader checks it before believing any of it.
class DecodedStream
{
public:
    virtual ~DecodedStream() = default;

    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 declaredLength = 0; // samples per channel the file claims to hold; 0 when unknown

    // True when the stream delivers exactly declaredLength samples (padding with silence where
    // the file holds fewer, as the framework's readers do); false when declaredLength is only an
    // estimate and read() finds the real end.
    bool lengthIsExact = false;

    // The file's frame that the first read starts at: 0 unless the stream was moved by seekTo.
    juce::int64 firstFrame = 0;

    // Before the first read: moves to the file's frame `frame` where the format lets the stream
    // jump there without decoding what lies before (plain samples), and sets firstFrame to where
    // it now is (never beyond the audio). A stream that decodes front to back stays at frame 0;
    // its reader discards up to the frame it wants.
    virtual void seekTo (juce::int64 /*frame*/) {}

    // Reads the next samples into numChannels arrays. Returns how many it read, 0 once the audio
    // has ended, or -1 when decoding failed (failureReason() says why).
    virtual int read (float* const* destination, int maxSamples) = 0;

    virtual juce::String failureReason() const { return {}; }
};

// A stream decoded in this process by one of the framework's format readers. An uncompressed
// file cannot hold more frames than its bytes make; a header that claims more (a truncated
// download, a hand-edited size) is believed only that far.
class ReaderStream final : public DecodedStream
{
public:
    explicit ReaderStream (std::unique_ptr<juce::AudioFormatReader> reader);

    // Reads through a reader that the caller keeps alive for the stream's lifetime.
    explicit ReaderStream (juce::AudioFormatReader& reader);

    int read (float* const* destination, int maxSamples) override;
    juce::String failureReason() const override { return failure; }
    void seekTo (juce::int64 frame) override;

private:
    std::unique_ptr<juce::AudioFormatReader> ownedReader;
    juce::AudioFormatReader& reader;
    juce::int64 position = 0;
    juce::String failure;
};

// The stream for a file: FLAC and Ogg Vorbis through their codec libraries, read until the audio
// really ends (NativeStreams), whatever the file's name; everything else through the first of the
// program's formats that takes its extension. Every reader reads the input's one open descriptor.
// Null when nothing can read the file.
std::unique_ptr<DecodedStream> openDecodedStream (juce::AudioFormatManager& formats,
                                                  const std::shared_ptr<DecoderInput>& input);

// The same for a file opened here; null also when it cannot be opened.
std::unique_ptr<DecodedStream> openDecodedStream (juce::AudioFormatManager& formats, const juce::File& file);
