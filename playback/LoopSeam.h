#pragma once

#include <juce_core/juce_core.h>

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
        if (index >= fadeStart && index < fadeEnd)
        {
            const auto partner = channel[mirrored ? partnerBase - index : index + partnerBase];
            const auto stepsToWrap = fadeAtTop ? (float) (fadeEnd - index) - 0.5f : (float) (index - fadeStart) + 0.5f;
            const auto partnerWeight = 1.0f - stepsToWrap * inverseFadeLength;
            return (1.0f - partnerWeight) * channel[index] + partnerWeight * partner;
        }

        return channel[index];
    }

private:
    // The faded indices [fadeStart, fadeEnd) lie at the top or the bottom of the range; each is
    // mixed with the partner index + partnerBase, or partnerBase - index when mirrored.
    juce::int64 fadeStart = 0, fadeEnd = 0;
    juce::int64 partnerBase = 0;
    bool fadeAtTop = true, mirrored = false;
    float inverseFadeLength = 0.0f;
};
