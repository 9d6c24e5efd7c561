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
// A FLAC stream, or null when the file is not FLAC.
std::unique_ptr<DecodedStream> openFlac (const juce::File& file);

// An Ogg Vorbis stream, or null when the file is not Ogg Vorbis.
std::unique_ptr<DecodedStream> openOggVorbis (const juce::File& file);
} // namespace NativeStreams
