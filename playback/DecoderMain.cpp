// velmar-decode FILE: decodes one audio file for the player, in a process of its own, and writes
// its samples to standard output (DecoderProtocol.h). A decoding library that crashes or hangs on
// a damaged file takes only this process down; the player reports the file as undecodable and
// carries on.

#include "DecodedStream.h"
#include "DecoderProtocol.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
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
} // namespace

int main (int argc, char* argv[])
{
    // The decoder ends with the player that started it, whatever becomes of the player.
    prctl (PR_SET_PDEATHSIG, SIGKILL);

    if (argc != 2)
        return 2;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = openDecodedStream (formats, juce::File (juce::String::fromUTF8 (argv[1])));

    DecoderProtocol::Header header { { 'V', 'D', 'E', 'C' }, DecoderProtocol::unreadable, 0, 0.0, 0, 0 };

    if (stream != nullptr)
        header = { { 'V', 'D', 'E', 'C' }, DecoderProtocol::readable, stream->numChannels,
                   stream->sampleRate,     stream->declaredLength,    stream->lengthIsExact ? 1 : 0 };

    if (! writeAll (&header, sizeof (header)) || stream == nullptr || stream->numChannels < 1)
        return 0;

    juce::AudioBuffer<float> chunk (stream->numChannels, DecoderProtocol::chunkSamples);

    for (;;)
    {
        const auto count = stream->read (chunk.getArrayOfWritePointers(), DecoderProtocol::chunkSamples);

        if (count < 0)
        {
            const auto reason = stream->failureReason().toStdString();
            writeValue (DecoderProtocol::decodingFailed);
            writeValue ((int32_t) reason.size());
            writeAll (reason.data(), reason.size());
            return 0;
        }

        if (count == 0)
            return writeValue (DecoderProtocol::endOfAudio) ? 0 : 1;

        if (! writeValue ((int32_t) count))
            return 1;

        for (int channel = 0; channel < stream->numChannels; ++channel)
            if (! writeAll (chunk.getReadPointer (channel), sizeof (float) * (size_t) count))
                return 1;
    }
}
