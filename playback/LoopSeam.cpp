#include "LoopSeam.h"

#include <cmath>

LoopSeam::LoopSeam (juce::int64 start, juce::int64 end, juce::int64 waveLength, double sampleRate) noexcept
{
    const auto length = end - start;

    // A loop shorter than a few fades is crossfaded over a quarter of its length.
    const auto fade = juce::jmin ((juce::int64) std::ceil (fadeSeconds * sampleRate), length / 4);

    if (fade < 1)
        return;

    inverseFadeLength = 1.0f / (float) fade;

    if (end + fade <= waveLength && start < fade)
    {
        // The start of the range fades out of what follows its end.
        fadeStart = start;
        fadeEnd = start + fade;
        fadeAtTop = false;
        partnerBase = length;
        return;
    }

    fadeStart = end - fade;
    fadeEnd = end;

    if (start >= fade)
    {
        // The end of the range fades into what leads up to its start.
        partnerBase = -length;
    }
    else
    {
        // No room outside the range: the end fades into the range's first samples backwards.
        mirrored = true;
        partnerBase = start + end - 1;
    }
}
