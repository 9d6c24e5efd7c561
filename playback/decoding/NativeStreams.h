#pragma once

#include "DecodedStream.h"

#include <memory>

// Streams that decode FLAC and Ogg Vorbis files with the codec libraries themselves, read
// strictly front to back until the codec says the audio has ended. A header that claims more
// audio than the file holds is thus never believed, and the seeks of a random-access reader
// (where damaged files have crashed codecs) are never made. The samples are those the
// framework's own readers give for an intact file.
namespace NativeStreams
{
// A FLAC stream of the bytes the input holds, or null when they are not FLAC.
std::unique_ptr<DecodedStream> openFlac (std::unique_ptr<juce::InputStream> input);

// An Ogg Vorbis stream of the bytes the input holds, or null when they are not Ogg Vorbis.
std::unique_ptr<DecodedStream> openOggVorbis (std::unique_ptr<juce::InputStream> input);
} // namespace NativeStreams
