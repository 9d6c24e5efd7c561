/*
 * Names a key, and gets a tempo from the median interval between consecutive beat times.
 */
#include "MusicAnalysis.h"

#include <algorithm>
#include <array>

std::string MusicKey::name() const
{
    static const std::array<const char*, 12> pitchNames { "C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B" };
    // The double modulo maps any tonic into 0 … 11, so -1 gives B.
    return std::string (pitchNames[(size_t) ((tonic % 12 + 12) % 12)]) + (minor ? " minor" : " major");
}

std::optional<double> medianTempo (const std::vector<double>& beats)
{
    if (beats.size() < 2)
        return {};

    std::vector<double> intervals;

    for (size_t i = 1; i < beats.size(); ++i)
        intervals.push_back (beats[i] - beats[i - 1]);

    // With an even count this takes the upper middle interval: 0.5, 0.5, 0.6, 0.6 gives 0.6 s, so
    // 100 bpm.
    const auto middle = intervals.begin() + (std::ptrdiff_t) (intervals.size() / 2);
    std::nth_element (intervals.begin(), middle, intervals.end());
    return 60.0 / *middle;
}
