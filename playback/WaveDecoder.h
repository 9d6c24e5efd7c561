#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

// Reads a whole audio file and resamples it to an output rate with a 5-point Lagrange
// interpolator, always, also when the two rates agree, so that every file goes through the
// same path and the same latency.
//
// A reader's header is not trusted: a declared length beyond what an uncompressed file holds
// is cut back to the file, and a file whose decoded and resampled waves would not fit in
// memory (or in the 32-bit sample counts of the framework's buffers) is refused before
// anything is allocated. Samples that are not finite numbers become silence, so that one bad
// sample cannot silence or blast the rest of the playback.
//
// On failure the result carries a reason fit to show the user and `wave` is left untouched.
juce::Result decodeWave (juce::AudioFormatReader& reader, double outputRate, int maxChannels,
                         juce::AudioBuffer<float>& wave);
