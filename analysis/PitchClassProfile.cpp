#include "PitchClassProfile.h"

#include <cmath>

namespace
{
int pitchClass (double semitones)
{
    return (int) (((long) std::lround (semitones) % 12 + 12) % 12);
}
} // namespace

void PitchClassProfile::addFrame (const std::vector<SpectralPeak>& peaks, double tuningCents)
{
    Chroma chroma {};

    for (const auto& peak : peaks)
    {
        // Square roots: a loud partial should not drown the rest of a chord.
        const auto weight = std::sqrt (peak.magnitude);
        chroma[(size_t) pitchClass (peak.semitones - tuningCents / 100.0)] += (float) weight;
        const auto step = (long) std::floor (peak.semitones * stepsPerOctave / 12.0);
        fine[(size_t) ((step % stepsPerOctave + stepsPerOctave) % stepsPerOctave)] += weight;
    }

    frames.push_back (chroma);
}

std::array<double, 12> PitchClassProfile::overall (double tuningCents) const
{
    std::array<double, 12> profile {};

    for (int step = 0; step < stepsPerOctave; ++step)
    {
        const auto semitones = (step + 0.5) * 12.0 / stepsPerOctave;
        profile[(size_t) pitchClass (semitones - tuningCents / 100.0)] += fine[(size_t) step];
    }

    return profile;
}
