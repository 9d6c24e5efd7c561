#pragma once

#include <cstdint>

// What the decoder process writes to its standard output, in the machine's own byte order:
//
//   Header   magic "VDEC", int32 status (0: readable, 1: no format reads the file),
//            int32 channels, float64 sample rate, int64 declared length, int32 1 when that
//            length is exact (DecodedStream::lengthIsExact)
//   Chunk    int32 count > 0, then count floats of each channel in turn
//   End      int32 0: the audio ended; or int32 -1, int32 n and n bytes of UTF-8 saying why
//            decoding failed
//
// Anything else (the output stopping without an end, a crash, a hang) means the decoder did not
// survive the file.
namespace DecoderProtocol
{
constexpr char magic[4] = { 'V', 'D', 'E', 'C' };
constexpr int32_t readable = 0, unreadable = 1;
constexpr int32_t endOfAudio = 0, decodingFailed = -1;

// Samples per channel in one chunk at most.
constexpr int chunkSamples = 1 << 15;

#pragma pack(push, 1)
struct Header
{
    char magic[4];
    int32_t status;
    int32_t numChannels;
    double sampleRate;
    int64_t declaredLength;
    int32_t lengthIsExact;
};
#pragma pack(pop)
} // namespace DecoderProtocol
