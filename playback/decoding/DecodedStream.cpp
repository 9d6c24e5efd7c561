#include "DecodedStream.h"

#include "FfmpegStream.h"
#include "HeaderCheck.h"
#include "NativeStreams.h"

namespace
{
constexpr double lowestMpeg1Rate = 32000.0;

bool storesPlainSamples (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

juce::int64 framesTheFileHolds (juce::AudioFormatReader& reader)
{
    const auto declared = reader.lengthInSamples;
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if (! storesPlainSamples (reader) || reader.input == nullptr || bytesPerFrame <= 0)
        return declared;

    const auto streamBytes = reader.input->getTotalLength();

    if (streamBytes < 0)
        return declared;

    return juce::jmin (declared, streamBytes / bytesPerFrame);
}
} // namespace

ReaderStream::ReaderStream (std::unique_ptr<juce::AudioFormatReader> formatReader)
    : ReaderStream (*formatReader)
{
    ownedReader = std::move (formatReader);
}

ReaderStream::ReaderStream (juce::AudioFormatReader& formatReader)
    : reader (formatReader)
{
    numChannels = (int) reader.numChannels;
    sampleRate = reader.sampleRate;
    declaredLength = framesTheFileHolds (reader);
    lengthIsExact = true;
}

int ReaderStream::read (float* const* destination, int maxSamples)
{
    const auto count = (int) juce::jmin ((juce::int64) maxSamples, declaredLength - position);

    if (count <= 0)
        return 0;

    // The framework's readers convert integer samples to floats themselves when handed float
    // channels, the same way whichever chunk the samples arrive in.
    juce::AudioBuffer<float> chunk (destination, numChannels, count);

    if (! reader.read (&chunk, 0, count, position, true, true))
    {
        failure = "the file could not be decoded";
        return -1;
    }

    position += count;
    return count;
}

void ReaderStream::seekTo (juce::int64 frame)
{
    jassert (position == firstFrame);
    position = firstFrame = juce::jlimit ((juce::int64) 0, declaredLength, frame);
}

std::unique_ptr<DecodedStream> openDecodedStream (juce::AudioFormatManager& formats,
                                                  const std::shared_ptr<DecoderInput>& input)
{
    const auto& file = input->getFile();
    std::unique_ptr<DecodedStream> native;

    if (file.hasFileExtension (".flac"))
        native = NativeStreams::openFlac (input->createStream());
    else if (file.hasFileExtension (".ogg"))
        native = NativeStreams::openOggVorbis (input->createStream());

    if (native != nullptr)
        return native;

    // An .ogg that is not Vorbis (Opus, as messaging apps send it) is FFmpeg's.
    if (file.hasFileExtension (".ogg"))
        return FfmpegStream::open (input->createStream());

    // Headers the framework's readers would divide or allocate by are checked first.
    if (auto header = input->createStream(); header == nullptr || ! HeaderCheck::isPlausible (*header))
        return nullptr;

    // As the format manager chooses for a file: the formats that take its extension, in turn.
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (int i = 0; reader == nullptr && i < formats.getNumKnownFormats(); ++i)
        if (auto* format = formats.getKnownFormat (i); format->canHandleFile (file))
            reader.reset (format->createReaderFor (input->createStream().release(), true));

    // What the framework does not read (or is not named as it reads) FFmpeg may.
    if (reader == nullptr)
        return FfmpegStream::open (input->createStream());

    // The framework's FLAC and Ogg Vorbis readers believe the length a header declares and fill
    // it with silence, so a file of either kind (whatever its name) is read by its codec library
    // alone, and is not read at all when that library refuses it.
    const auto& format = reader->getFormatName();

    if (format == "FLAC file")
        return NativeStreams::openFlac (input->createStream());

    if (format == "Ogg-Vorbis file")
        return NativeStreams::openOggVorbis (input->createStream());

    // The framework's MP3 reader decodes MPEG-1 (32, 44.1 and 48 kHz) and its samples stay as
    // they were; the half and quarter rates of MPEG-2 and 2.5 (podcasts, voice) it cannot.
    if (format == "MP3 file" && reader->sampleRate < lowestMpeg1Rate)
        return FfmpegStream::open (input->createStream());

    return std::make_unique<ReaderStream> (std::move (reader));
}

std::unique_ptr<DecodedStream> openDecodedStream (juce::AudioFormatManager& formats, const juce::File& file)
{
    int error = 0;
    const auto input = DecoderInput::open (file, error);
    return input != nullptr ? openDecodedStream (formats, input) : nullptr;
}
