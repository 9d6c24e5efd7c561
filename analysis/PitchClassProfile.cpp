#include "PitchClassProfile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
int pitchClass (double semitones)
{
    return (int) (((long) std::lround (semitones) % 12 + 12) % 12);
}

// A note's third, fifth and sixth partials sound a twelfth, a major seventeenth and a nineteenth
// above it (semitones): pitch classes a fifth and a major third above its own. Counted as notes,
// they make every minor key read as its parallel major.
const std::array<double, 3> misleadingPartials { 12.0 * std::log2 (3.0), 12.0 * std::log2 (5.0), 12.0 * std::log2 (6.0) };
// How far (semitones) a peak may lie from a lower peak's partial to be taken for it.
constexpr double partialReach = 0.3;

// peaks: rising in pitch, as findPartialPeaks gives them; searched, since noise has hundreds.
bool isPartialOfLowerPeak (const std::vector<PartialPeak>& peaks, const PartialPeak& peak)
{
    for (const auto interval : misleadingPartials)
    {
        const auto lowest = peak.semitones - interval - partialReach;
        auto lower = std::lower_bound (peaks.begin(), peaks.end(), lowest,
                                       [] (const PartialPeak& p, double semitones) { return p.semitones < semitones; });

        for (; lower != peaks.end() && lower->semitones < lowest + 2.0 * partialReach; ++lower)
            if (lower->magnitude >= peak.magnitude * 0.5)
                return true;
    }

    return false;
}
} // namespace

void PitchClassProfile::addFrame (const std::vector<PartialPeak>& peaks, double tuningCents)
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
