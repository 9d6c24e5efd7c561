#pragma once

#include "Wave.h"

// More of the wave for a render that reads it front to back while it is decoded (velmar-render
// streaming a file), so that only a window of a long file is ever in memory. The adapter asks it
// before each forward read and tells it what it has read past; a wave held whole has none.
//
// Threads: the rendering thread alone, while it owns the adapter.
class WaveSupply
{
public:
    virtual ~WaveSupply() = default;

    // No sample before `sample` will be read again: the wave may drop them.
    virtual void release (Wave& wave, juce::int64 sample) = 0;

    // Makes the wave hold the samples up to `end` (exclusive) where the audio reaches that far.
    // Returns where the samples it holds end: before `end` only where the audio ends (or the
    // supply failed, which its owner learns from it).
    virtual juce::int64 extend (Wave& wave, juce::int64 end) = 0;
};
