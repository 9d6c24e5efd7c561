#include "NoveltyFunction.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bands from the lowest kick drum to the top of cymbals' attack, a third of an octave each.
constexpr double lowestHz = 40.0, highestHz = 12000.0, bandsPerOctave = 3.0;
// Below this the band counts as bass (kick drum, bass guitar).
constexpr double bassTopHz = 160.0;
// Levels are floored here (dB against full scale): quieter detail is below what a recording's
// noise floor allows, and a floor keeps silence and fades from reading as onsets.
constexpr double floorDb = -80.0;
} // namespace

NoveltyFunction::NoveltyFunction (double sampleRate, int frameSize)
{
    const auto binHz = sampleRate / frameSize;
    const auto topHz = std::min (highestHz, sampleRate * 0.45);
    int first = std::max (1, (int) std::lround (lowestHz / binHz));

    for (double edge = lowestHz; edge < topHz && first <= frameSize / 2;)
    {
        edge *= std::pow (2.0, 1.0 / bandsPerOctave);
        const auto end = std::min (frameSize / 2 + 1, std::max (first + 1, (int) std::lround (edge / binHz)));
        bands.push_back ({ first, end, edge <= bassTopHz * 1.01 });
        first = end;
    }

    previousLevels.assign (bands.size(), floorDb);
    levels.assign (bands.size(), floorDb);
}

void NoveltyFunction::addFrame (const std::vector<double>& magnitudes)
{
    double rise = 0.0, bassRise = 0.0;

    for (size_t b = 0; b < bands.size(); ++b)
    {
        double energy = 0.0;

        for (int k = bands[b].firstBin; k < bands[b].endBin; ++k)
            energy += magnitudes[(size_t) k] * magnitudes[(size_t) k];

        levels[b] = std::max (floorDb, 10.0 * std::log10 (energy + 1e-30));
        const auto up = std::max (0.0, levels[b] - previousLevels[b]);
        rise += up;

        if (bands[b].bass)
            bassRise += up;
    }

    std::swap (levels, previousLevels);
    novelty.push_back ((float) (rise / (double) bands.size()));
    bassNovelty.push_back ((float) bassRise);
}
