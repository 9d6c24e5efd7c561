#pragma once

#include "DecodedStream.h"
#include "StreamingResampler.h"
#include "Wave.h"

// The samples of a decoded stream at the output rate, chunk by chunk, from any sample of the
// resampled wave on: what a load keeps whole and a render streams through. Wherever it starts,
// the samples are those of one pass over the whole file (StreamingResampler): a stream that
// could jump to where the resampler needs its input begins there, one that decodes front to back
// is read and discarded up to it.
//
// Samples that are not finite numbers become silence and finite ones beyond plausibleMagnitude
// (real files, float ones included, stay near full scale) are held there, before and after
// resampling, so that one damaged sample can neither silence nor blast the rest of the playback.
//
// Not thread-safe: one loading or rendering thread reads it.

// +36 dBFS: far beyond any real recording, far within what the engine computes safely.
inline constexpr float plausibleMagnitude = 64.0f;

class ResampledStream
{
public:
    // Samples per channel decoded at a time: large enough that the per-chunk work vanishes beside
    // the samples, small enough to be cancelled at once and to cost little memory.
    static constexpr int chunkSamples = 1 << 16;

    // The stream must be at its first read. start: where the resampled wave's first chunk begins
    // (startFor), by default at its beginning; the stream must not have jumped beyond the input
    // it needs (start.firstInput).
    ResampledStream (DecodedStream& stream, double outputRate, const StreamingResampler::Start& start = {});

    // The resampler's state where the output begins at `firstSample`, with the file's frame that a
    // stream must start at or before (firstInput). Finding it at unequal rates takes time in
    // proportion to firstSample, so it is found once and passed on.
    static StreamingResampler::Start startFor (juce::int64 firstSample, double fileRate, double outputRate) noexcept;

    // Appends to the wave the samples that the next chunk of the stream makes, and at the end of
    // the audio the last ones; the wave must end where this stream's output has come to. Fails with
    // the stream's reason, or when the wave cannot grow (out of memory).
    juce::Result appendChunk (Wave& wave);

    bool hasEnded() const noexcept { return ended; }

    // The reason a wave of `samples` per channel could not be had.
    static juce::Result outOfMemory (int numChannels, double samples);

    // Input samples read and output samples made, counted from the start of the file.
    juce::int64 getInputLength() const noexcept { return inputPosition; }
    juce::int64 getOutputLength() const noexcept { return resampler.getOutputLength(); }

    // Whether any finite sample read so far lay beyond plausibleMagnitude and was held there.
    bool heldSamples() const noexcept { return held; }

private:
    juce::Result pushChunk (int count, Wave& wave);

    DecodedStream& stream;
    const double ratio; // input samples per output sample
    const StreamingResampler::Start start;
    StreamingResampler resampler;
    juce::AudioBuffer<float> chunk;
    juce::int64 inputPosition = 0; // the file's frame the next read begins with
    bool ended = false;
    bool held = false;
};
