/*
 * Opens an audio file as a DecodedStream. FLAC and Ogg files try the native decoders first; any
 * other file, or a native open that fails, falls back to ReaderStream, which wraps a framework
 * reader. ReaderStream reads forward from its own position, up to a length that for WAV and AIFF
 * is capped by the bytes the stream actually holds.
 */
#include "DecodedStream.h"

#include "NativeStreams.h"

namespace
{
bool storesPlainSamples (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

juce::int64 framesTheFileHolds (juce::AudioFormatReader& reader)
{
    const auto declared = reader.lengthInSamples;
    // Counts whole bytes per sample, so 24-bit stereo gives 2 * 3 = 6 bytes per frame. A sample of
    // under 8 bits gives 0, and the declared length is used instead.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if (! storesPlainSamples (reader) || reader.input == nullptr || bytesPerFrame <= 0)
        return declared;

    const auto streamBytes = reader.input->getTotalLength();

    if (streamBytes < 0)
        return declared;

    // A file whose header claims more frames than its bytes allow is cut short: a stream of 600000
    // bytes at 6 bytes per frame caps a declared 200000 frames at 100000.
    return juce::jmin (declared, streamBytes / bytesPerFrame);
}
} // namespace

ReaderStream::ReaderStream (std::unique_ptr<juce::AudioFormatReader> formatReader)
    : ReaderStream (*formatReader)
{
    // The delegating constructor has already taken everything it needs from the reader. reader
    // refers to the same object that ownedReader now keeps alive.
    ownedReader = std::move (formatReader);
}

ReaderStream::ReaderStream (juce::AudioFormatReader& formatReader) : reader (formatReader)
{
    numChannels = (int) reader.numChannels;
    sampleRate = reader.sampleRate;
    declaredLength = framesTheFileHolds (reader);
    lengthIsExact = true;
}

std::unique_ptr<ReaderStream> ReaderStream::open (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr ? std::make_unique<ReaderStream> (std::move (reader)) : nullptr;
}

int ReaderStream::read (float* const* destination, int maxSamples)
{
    // Clamped to the frames that remain, so at the end count is 0 and read returns 0. For example,
    // with 1000 frames left and 32768 asked, it reads 1000.
    const auto count = (int) juce::jmin ((juce::int64) maxSamples, declaredLength - position);

    if (count <= 0)
        return 0;

    // The framework's readers convert integer samples to floats themselves when handed float
    // channels, the same way whichever chunk the samples arrive in.
    juce::AudioBuffer<float> chunk (destination, numChannels, count);

    if (! reader.read (&chunk, 0, count, position, true, true))
    {
        failure = "the file could not be decoded";
        // Returns -1 for failure and leaves position where it was.
        return -1;
    }

    position += count;
    return count;
}

std::unique_ptr<DecodedStream> openDecodedStream (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<DecodedStream> native;

    if (file.hasFileExtension (".flac"))
        native = NativeStreams::openFlac (file);
    else if (file.hasFileExtension (".ogg"))
        native = NativeStreams::openOggVorbis (file);

    if (native != nullptr)
        return native;

    return ReaderStream::open (formats, file);
}
