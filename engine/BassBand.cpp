#include "BandStages.h"

#include <algorithm>
#include <cmath>

namespace
{
// The bass band takes everything below 800 Hz (at the reference rate) alone and hands over
// to the main band with a raised-cosine fade up to its top bin.
constexpr float bassOnlyHz = 800.0f;
constexpr float pi = 3.1415927f;
}

void fillBassCrossover (EngineState& s)
{
    float* crossover = s.bassCrossover.get();
    const int numBassBins = s.numBassBins;
    const int bassOnlyMainBins = (int) (s.rateScale * bassOnlyHz * ((float) s.fftSize / s.sampleRate));
    const int fadeStart = 2 * bassOnlyMainBins; // in bass bins, half a main bin wide

    std::fill (crossover, crossover + fadeStart, 1.0f);

    const float step = pi / (float) (fadeStart - numBassBins);
    float x = 0.0f;

    for (int j = fadeStart; j < numBassBins; ++j)
    {
        crossover[j] = (std::cos (x) + 1.0f) * 0.5f;
        x += step;
    }

    std::fill (crossover + numBassBins, crossover + s.fftSize, 0.0f);
}

void analyseBassBand (EngineState& s)
{
    analyseBand (s, bassBandLayout (s));
}

void advanceBassPhases (EngineState& s)
{
    advanceBandPhases (s, bassBandLayout (s));
}

void weightBassBins (EngineState& s, int channel) noexcept
{
    const int numBassBins = s.numBassBins;
    const float* crossover = s.bassCrossover.get();
    float* re = s.bassSpectrum[channel].get();
    float* im = re + s.fftSize;

    for (int j = 0; j < numBassBins; ++j)
    {
        re[j] *= crossover[j];
        im[j] *= crossover[j];
    }
}

void weightMainBins (EngineState& s, int channel, int limit) noexcept
{
    // Main bin k lies at bass bin 2k; above bass bin B the bass weight is 0, so the main
    // weight is exactly 1 and those bins are left as they are.
    const int weighted = std::min (limit, s.numBassBins / 2);
    const float* crossover = s.bassCrossover.get();
    float* re = s.fhtBuff2[channel].get();
    float* im = re + s.numBins;

    for (int k = 0; k < weighted; ++k)
    {
        const float w = 1.0f - crossover[2 * k];
        re[k] *= w;
        im[k] *= w;
    }
}
