// velmar-decode FILE [FRAME]: decodes one audio file for the player, in a process of its own, and writes
// its samples to standard output (DecoderProtocol.h). It opens the file, then confines itself to
// reading that descriptor and writing its output (DecoderConfinement.h) before any byte of the
// file is parsed: a decoding library that a damaged file crashes, hangs or takes over ends only
// this process, and the player reports the file as undecodable and carries on.

#include "DecodedStream.h"
#include "DecoderConfinement.h"
#include "DecoderProtocol.h"
#include "ReadableFormats.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace
{
bool writeAll (const void* data, size_t bytes)
{
    const auto* bytePointer = static_cast<const char*> (data);

    while (bytes > 0)
    {
        const auto written = ::write (STDOUT_FILENO, bytePointer, bytes);

        if (written <= 0)
            return false;

        bytePointer += written;
        bytes -= (size_t) written;
    }

    return true;
}

template <typename Value>
bool writeValue (Value value)
{
    return writeAll (&value, sizeof (value));
}

int writeSamples (DecodedStream& stream)
{
    juce::AudioBuffer<float> chunk (stream.numChannels, DecoderProtocol::chunkSamples);

    for (;;)
    {
        const auto count = stream.read (chunk.getArrayOfWritePointers(), DecoderProtocol::chunkSamples);

        if (count < 0)
        {
            const auto reason = stream.failureReason().toStdString();
            writeValue (DecoderProtocol::decodingFailed);
            writeValue ((int32_t) reason.size());
            writeAll (reason.data(), reason.size());
            return 0;
        }

        if (count == 0)
            return writeValue (DecoderProtocol::endOfAudio) ? 0 : 1;

        if (! writeValue ((int32_t) count))
            return 1;

        for (int channel = 0; channel < stream.numChannels; ++channel)
            if (! writeAll (chunk.getReadPointer (channel), sizeof (float) * (size_t) count))
                return 1;
    }
}

int decode (const juce::File& file, juce::int64 firstFrame)
{
    int openError = 0;
    const auto input = DecoderInput::open (file, openError);
    juce::AudioFormatManager formats;
    ReadableFormats::registerAll (formats);

    const auto filtered = DecoderConfinement::confine (input != nullptr ? input->getDescriptor() : -1,
                                                       DecoderProtocol::cpuSecondsFor (input ? input->getSize() : 0));

    auto stream = input != nullptr ? openDecodedStream (formats, input) : nullptr;
    const auto status = input == nullptr    ? DecoderProtocol::unopenable
                        : stream == nullptr ? DecoderProtocol::unreadable
                                            : DecoderProtocol::readable;

    DecoderProtocol::Header header { { 'V', 'D', 'E', 'C' }, status, 0, 0.0, 0, 0, filtered ? 1 : 0, 0 };

    if (stream != nullptr)
    {
        stream->seekTo (firstFrame);
        header.firstFrame = stream->firstFrame;
        header.numChannels = stream->numChannels;
        header.sampleRate = stream->sampleRate;
        header.declaredLength = stream->declaredLength;
        header.lengthIsExact = stream->lengthIsExact ? 1 : 0;
    }

    if (! writeAll (&header, sizeof (header)) || stream == nullptr || stream->numChannels < 1)
        return 0;

    return writeSamples (*stream);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit needs system calls that the filter forbids; the decoder's memory goes
// with its process anyway.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif

int main (int argc, char* argv[])
{
    // The decoder ends with the player that started it, whatever becomes of the player.
    prctl (PR_SET_PDEATHSIG, SIGKILL);

    if (argc != 2 && argc != 3)
        return 2;

    const auto firstFrame = argc == 3 ? std::strtoll (argv[2], nullptr, 10) : 0;

    try
    {
        return decode (juce::File (juce::String::fromUTF8 (argv[1])),
                       juce::jmax ((juce::int64) 0, (juce::int64) firstFrame));
    }
    catch (const std::bad_alloc&)
    {
        _exit (DecoderProtocol::exitOutOfMemory);
    }
}
