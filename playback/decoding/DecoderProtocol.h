#pragma once

#include <cstdint>

// What the decoder process writes to its standard output, in the machine's own byte order:
//
//   Header   magic "VDEC", int32 status (0: readable, 1: no format reads the file, 2: the file
//            could not be opened), int32 channels, float64 sample rate, int64 declared length,
//            int32 1 when that length is exact (DecodedStream::lengthIsExact), int32 1 when the
//            system call filter holds the decoder (0: the system refused it), int64 the file's
//            frame that the first chunk starts at
//   Chunk    int32 count > 0, then count floats of each channel in turn
//   End      int32 0: the audio ended; or int32 -1, int32 n and n bytes of UTF-8 saying why
//            decoding failed
//
// The command line is `velmar-decode FILE [FRAME]`. A decoder asked to start at FRAME jumps there
// when the format stores plain samples (WAV, AIFF); others decode front to back, start at frame 0
// and leave the player to discard what lies before FRAME.
//
// Anything else (the output stopping without an end, a crash, a hang) means the decoder did not
// survive the file; how it ended says why (DecoderExit).
namespace DecoderProtocol
{
constexpr char magic[4] = { 'V', 'D', 'E', 'C' };
constexpr int32_t readable = 0, unreadable = 1, unopenable = 2;
constexpr int32_t endOfAudio = 0, decodingFailed = -1;

// CPU seconds a decoder gets for a file of this many bytes: enough for the slowest format to
// decode a file of that size many times over, so that only a decoder that loops is stopped. The
// player knows it too, to tell a decoder killed at its hard limit from one killed by someone else.
constexpr int cpuSecondsFor (int64_t fileBytes)
{
    constexpr int64_t baseSeconds = 30, bytesPerSecond = int64_t (1) << 20;
    const auto seconds = baseSeconds + (fileBytes > 0 ? fileBytes : 0) / bytesPerSecond;
    return (int) (seconds < (1 << 20) ? seconds : (1 << 20));
}

// The decoder's exit status when it needed more memory than it is allowed.
constexpr int exitOutOfMemory = 3;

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
    int32_t filtered;
    int64_t firstFrame;
};
#pragma pack(pop)
} // namespace DecoderProtocol
