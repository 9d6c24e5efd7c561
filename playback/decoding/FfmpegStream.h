#pragma once

#include "DecodedStream.h"

#include <memory>

// Streams that decode with FFmpeg's libraries whatever audio the other readers do not take: MP3s
// of every MPEG version, AAC (.m4a voice memos), Opus voice notes, and the sound of a video
// (.mp4, .mkv, .webm). FFmpeg reads only the input stream it is given (its own I/O callbacks on
// the decoder's one open descriptor; any other file or address it asks to open is refused), the
// audio is decoded front to back in one thread, and the length a container declares is only an
// estimate: the stream ends where the decoder does.
namespace FfmpegStream
{
// The best audio stream of what the input holds, or null when FFmpeg finds no audio it can
// decode there.
std::unique_ptr<DecodedStream> open (std::unique_ptr<juce::InputStream> input);
} // namespace FfmpegStream
