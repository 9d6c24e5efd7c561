#pragma once

#include "DecoderProtocol.h"

#include <unistd.h>

// What the fake decoders (decoders that fail as a damaged file can make a real one fail) write
// before they fail: a valid header for one channel at 48 kHz, and the start of a chunk.
namespace FakeDecoderProtocol
{
inline void writeHeaderAndPartOfAChunk()
{
    const DecoderProtocol::Header header { { 'V', 'D', 'E', 'C' }, DecoderProtocol::readable, 1, 48000.0, 48000, 0 };
    const int32_t count = 1024;
    const float firstSamples[16] {};

    // Best effort: a player that stopped reading is no reason for a fake to do anything else.
    [[maybe_unused]] auto written = write (STDOUT_FILENO, &header, sizeof (header));
    written = write (STDOUT_FILENO, &count, sizeof (count));
    written = write (STDOUT_FILENO, firstSamples, sizeof (firstSamples));
}
} // namespace FakeDecoderProtocol
