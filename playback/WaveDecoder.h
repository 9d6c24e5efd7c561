#pragma once

#include "DecodedStream.h"
#include "ResampledStream.h"
#include "ProgressMonitor.h"
#include "Wave.h"

// Decodes a whole stream and resamples it to the output rate with the 5-point Lagrange
// interpolator, always, also when the two rates agree, so that every file goes through the same
// path and the same latency. It works chunk by chunk straight into the wave, so a load needs
// about one copy of the wave in memory, plus a chunk.
//
// A header is not trusted: a file that would not fit in memory (or in the 32-bit sample counts of
// the framework's buffers) is refused before its samples are read. Samples that are not finite
// numbers become silence, and samples beyond plausibleMagnitude (real files, float ones included,
// stay near full scale) are held there and `samplesHeld` set: damaged data, which rendered at up
// to a million times full scale. One bad sample cannot silence or blast the rest of the playback.
//
// On failure the result carries a reason fit to show the user and `wave` is left untouched; a
// decode told to stop fails with the reason cancelledReason.
juce::Result decodeWave (DecodedStream& stream, double outputRate, int maxChannels, Wave& wave,
                         const ProgressMonitor& monitor = {}, bool* samplesHeld = nullptr);

// Whether the stream's channels and rate can be played: the part of decodeWave's header check
// that does not depend on how much of the file is held in memory.
juce::Result checkDecodedFormat (const DecodedStream& stream, int maxChannels);
