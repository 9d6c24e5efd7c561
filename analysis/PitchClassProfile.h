#pragma once

#include "PartialPeaks.h"

#include <array>
#include <vector>

using Chroma = std::array<float, 12>;

// How strongly each pitch class sounds: per frame (12 classes, for where harmony changes) and
// over the whole recording (at 10-cent steps, so that the key is read once the tuning is known).
class PitchClassProfile
{
public:
    // tuningCents: the tuning as far as it is known so far, to place this frame's partials.
    void addFrame (const std::vector<PartialPeak>& peaks, double tuningCents);

    const std::vector<Chroma>& getFrames() const noexcept { return frames; }

    // The whole recording's profile, its partials placed against the given tuning.
    std::array<double, 12> overall (double tuningCents) const;

private:
    static constexpr int stepsPerOctave = 120;
    std::array<double, stepsPerOctave> fine {};
    std::vector<Chroma> frames;
};
