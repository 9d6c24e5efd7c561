#pragma once

#include "DecoderProtocol.h"

#include <unistd.h>

// What the fake decoders write: a valid header for one channel at 48 kHz, then either the start
// of a chunk (before they fail) or one second of silence and the end of the audio.
namespace FakeDecoderProtocol
{
inline DecoderProtocol::Header header (bool filtered)
{
    return { { 'V', 'D', 'E', 'C' }, DecoderProtocol::readable, 1, 48000.0, 48000, 0, filtered ? 1 : 0, 0 };
}

// Best effort: a player that stopped reading is no reason for a fake to do anything else.
template <typename Value>
void put (const Value& value)
{
    [[maybe_unused]] const auto written = write (STDOUT_FILENO, &value, sizeof (value));
}

inline void writeHeaderAndPartOfAChunk (bool filtered)
{
    const int32_t count = 1024;
    const float firstSamples[16] {};
    put (header (filtered));
    put (count);
    put (firstSamples);
}

inline void writeSilence (bool filtered)
{
    const int32_t count = 4800;
    const float samples[4800] {};
    put (header (filtered));

    for (int i = 0; i < 10; ++i)
    {
        put (count);
        put (samples);
    }

    put (DecoderProtocol::endOfAudio);
}
} // namespace FakeDecoderProtocol
