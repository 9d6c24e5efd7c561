#pragma once

#include "ResampledStream.h"
#include "WaveSupply.h"

#include <memory>

// The window of a file's wave that a forward render reads through while the file is decoded: it
// decodes and resamples a chunk whenever a read reaches past what it holds, and drops what both
// engines have read past before it brings in more. Memory stays at a chunk and the engines'
// look-ahead, whatever the file's length.
//
// A decode that fails ends the audio where it failed; hasFailed() then tells the render's owner,
// who must not keep what was rendered.
//
// Threads: the rendering thread alone, while it owns the adapter; hasFailed() also from a monitor
// polled on that thread.
class StreamedWave final : public WaveSupply
{
public:
    // The stream must be where ResampledStream needs it for output to begin at start.output.
    StreamedWave (std::unique_ptr<DecodedStream> stream, double outputRate, const StreamingResampler::Start& start);

    void release (Wave& wave, juce::int64 sample) override;
    juce::int64 extend (Wave& wave, juce::int64 end) override;

    bool hasFailed() const noexcept { return result.failed(); }
    const juce::Result& getResult() const noexcept { return result; }

    // Whether samples far beyond full scale were held at plausibleMagnitude so far.
    bool heldSamples() const noexcept { return resampled.heldSamples(); }

    // Where the audio ended once it has (the full length of the wave), else none.
    std::optional<juce::int64> getEnd() const noexcept;

private:
    std::unique_ptr<DecodedStream> stream;
    ResampledStream resampled;
    juce::int64 released = 0; // no read goes below this sample again
    juce::Result result { juce::Result::ok() };
};
