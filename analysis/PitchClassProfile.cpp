#include "PitchClassProfile.h"

#include <array>
#include <cmath>

namespace
{
int pitchClass (double semitones)
{
    return (int) (((long) std::lround (semitones) % 12 + 12) % 12);
}

// A note's third, fifth and sixth partials sound a twelfth, a major seventeenth and a nineteenth
// above it: pitch classes a fifth and a major third above its own. Counted as notes, they make
// every minor key read as its parallel major.
constexpr std::array<double, 3> misleadingPartials { 3.0, 5.0, 6.0 };
// How far (semitones) a peak may lie from a lower peak's partial to be taken for it.
constexpr double partialReach = 0.3;

bool isPartialOfLowerPeak (const std::vector<SpectralPeak>& peaks, const SpectralPeak& peak)
{
    for (const auto& lower : peaks)
        for (const auto partial : misleadingPartials)
            if (std::abs (peak.semitones - lower.semitones - 12.0 * std::log2 (partial)) < partialReach
                && lower.magnitude >= peak.magnitude * 0.5)
                return true;

    return false;
}
} // namespace

void PitchClassProfile::addFrame (const std::vector<SpectralPeak>& peaks, double tuningCents)
{
    Chroma chroma {};

    for (const auto& peak : peaks)
    {
        if (isPartialOfLowerPeak (peaks, peak))
            continue;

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
