#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The formats Velmar opens: the framework's (WAV, AIFF, FLAC, Ogg Vorbis and MPEG-1 MP3) and
// those that FFmpeg decodes (MP3 of every MPEG version, AAC and Opus, and the sound of videos),
// registered with a format manager so that the open dialog, drag and drop and the decoder all
// go by one list. Only the framework's formats create readers; the others are decoded by
// FfmpegStream in the decoder process.
namespace ReadableFormats
{
// Extensions with the dot, lower case, of the files that only FFmpeg decodes.
const juce::StringArray& ffmpegExtensions();

void registerAll (juce::AudioFormatManager& formats);
} // namespace ReadableFormats
