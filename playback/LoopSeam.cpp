#include "LoopSeam.h"

#include <cmath>

LoopSeam::LoopSeam (juce::int64 start, juce::int64 end, juce::int64 waveLength, double sampleRate) noexcept
    : topFadeStart (end), bottomFadeEnd (start)
{
    const auto length = end - start;

    // A loop shorter than a few fades is crossfaded over a quarter of its length.
    const auto fade = juce::jmin ((juce::int64) std::ceil (fadeSeconds * sampleRate), length / 4);

    if (fade < 1)
        return;

    inverseFadeLength = 1.0f / (float) fade;

    if (start >= fade)
    {
        // The end of the range fades into what leads up to its start.
        topFadeStart = end - fade;
        topPartnerOffset = -length;
        topHasPartner = true;
    }
    else if (end + fade <= waveLength)
    {
        // The start of the range fades out of what follows its end.
        bottomFadeEnd = start + fade;
        bottomPartnerOffset = length;
        bottomHasPartner = true;
    }
    else
    {
        // Nothing outside the range to cross into: out to silence at one end, in at the other.
        topFadeStart = end - fade / 2;
        bottomFadeEnd = start + fade / 2;
        inverseFadeLength = 1.0f / (float) juce::jmax ((juce::int64) 1, fade / 2);
    }
}
