#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Makes the wrap of a looped range inaudible. Reading round a loop jumps from the sample before
// the range end to the range start, a step as large as the material allows (a click at every
// pass). Near one end of the range the read is therefore crossfaded over a few milliseconds with
// the material that continues the other end across the wrap: before the range
// start when the wave has room there, else after the range end. The crossfade reaches the partner
// completely at the wrap, so each sample meets its natural neighbour there, in either direction
// of play. Without room on either side (a range that spans the wave from edge to edge) the read
// dips to silence and back instead.
//
// The crossfade keeps equal power: what meets at a loop's seam is mostly unrelated material, whose
// loudness a linear crossfade would dip by 3 dB. Both hide the step alike (measured on a tone
// wrapping half a cycle out of phase: the largest step stays the tone's own).
//
// Plain arithmetic on the wave's samples; real-time safe.
class LoopSeam
{
public:
    // Length of the crossfade: long enough to hide the step, short enough that a loop of a note
    // or two keeps its start.
    static constexpr double fadeSeconds = 0.005;

    LoopSeam (juce::int64 rangeStart, juce::int64 rangeEnd, juce::int64 waveLength, double sampleRate) noexcept;

    // The value a looped read gives for wave index `index` (inside the range) of one channel.
    float sample (const float* channel, juce::int64 index) const noexcept
    {
        if (index >= topFadeStart)
            return blend (channel, index, (float) (index - topFadeStart) + 0.5f, topPartnerOffset, topHasPartner);

        if (index < bottomFadeEnd)
            return blend (channel, index, (float) (bottomFadeEnd - index) - 0.5f, bottomPartnerOffset, bottomHasPartner);

        return channel[index];
    }

private:
    // stepsIntoFade counts from the inner edge of the fade towards the wrap.
    float blend (const float* channel, juce::int64 index, float stepsIntoFade, juce::int64 partnerOffset,
                 bool hasPartner) const noexcept
    {
        const auto angle = stepsIntoFade * inverseFadeLength * juce::MathConstants<float>::halfPi;
        const auto partner = hasPartner ? channel[index + partnerOffset] : 0.0f;
        return std::cos (angle) * channel[index] + std::sin (angle) * partner;
    }

    // Indices at or above topFadeStart, and below bottomFadeEnd, are faded; outside the fade
    // zones the read is the wave itself.
    juce::int64 topFadeStart, bottomFadeEnd;
    juce::int64 topPartnerOffset = 0, bottomPartnerOffset = 0;
    bool topHasPartner = false, bottomHasPartner = false;
    float inverseFadeLength = 0.0f;
};
