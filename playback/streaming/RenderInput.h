#pragma once

#include "ChildDecodedStream.h"
#include "ProgressMonitor.h"
#include "StreamedWave.h"
#include "WaveToVelmar.h"

#include <optional>

// The input of a render from a file, read no further than the render needs. It first reads the
// file's header alone: its rate, channels and (for plain samples) its exact length, enough to
// settle the play range. Then it prepares the wave for that range:
//  - forwards, a window that the render streams through from the range start (StreamedWave): the
//    decoder starts there where the format lets it jump (WAV, AIFF), others are decoded from the
//    start and discarded up to it;
//  - backwards, the range itself, held in memory.
// Either way the samples the engines see are those of the whole file loaded and resampled.
//
// Threads: one thread (velmar-render's) makes and uses it.
class RenderInput
{
public:
    // Opens the file and reads its header. outputRate: as for WaveLoader. The decoder starts at
    // `likelyFirstFrame` where the format lets it jump, so that a render that does start there
    // needs no second decoder. On failure null, with a reason fit to show the user in `result`
    // (cancelledReason when shouldStop said so).
    static std::unique_ptr<RenderInput> open (const juce::File& file, std::optional<double> outputRate,
                                              const DecoderOptions& decoder, const ProgressMonitor& monitor,
                                              juce::Result& result, juce::int64 likelyFirstFrame = 0);

    double getSampleRate() const noexcept { return sampleRate; }

    // The resampled wave's length: known from the header for plain samples, else once findLength
    // has read the file through.
    std::optional<juce::int64> getLength() const noexcept { return length; }
    // What the header claims, for showing progress while the length is unknown.
    juce::int64 getLengthEstimate() const noexcept { return lengthEstimate; }

    // Reads the file through to learn its length (formats that only estimate it in their header).
    juce::Result findLength (const ProgressMonitor& monitor);

    // A wave with no samples yet, as long as the file's (Wave::unknownLength while unknown), for
    // settling the play range against.
    PreparedWave describe() const;

    // The wave and engines for rendering [start, end) in one direction (end may be
    // Wave::unknownLength: to the end of the audio). Backwards, the range is decoded now. Engine B
    // is built only when the render gives configuration B weight.
    juce::Result prepare (juce::int64 start, juce::int64 end, bool backwards, bool withEngineB, PreparedWave& prepared,
                          const ProgressMonitor& monitor);

    // The window a forward render streams through, once prepared; null otherwise.
    const StreamedWave* getStreamedWave() const noexcept { return streamed; }

private:
    RenderInput (const juce::File& file, const DecoderOptions& decoder);

    // The stream for output to begin at `start` (ResampledStream::startFor): the open one while it
    // has not been read and begins early enough, else a new one started where that output needs
    // its input.
    juce::Result streamFrom (const StreamingResampler::Start& start, const ProgressMonitor& monitor);
    juce::Result holdRange (juce::int64 start, juce::int64 end, PreparedWave& prepared, const ProgressMonitor& monitor);

    const juce::File file;
    const DecoderOptions decoder;
    juce::AudioFormatManager formats;
    std::unique_ptr<DecodedStream> stream;
    bool streamRead = false; // the open stream has been read from
    double sampleRate = 0.0, fileRate = 0.0;
    int numChannels = 0;
    std::optional<juce::int64> length;
    juce::int64 lengthEstimate = 0;
    bool decoderFiltered = true;
    const StreamedWave* streamed = nullptr;
};
