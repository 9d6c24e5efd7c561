/*
 * Measures processed signals for tests: a sliding peak envelope, the upward crossings of a level
 * with a hold-off, and the loud stretches separated by long enough silences.
 */
#include "PassMeasure.h"

#include <algorithm>
#include <cmath>

namespace PassMeasure
{
std::vector<float> envelope (const std::vector<float>& signal, int window)
{
    std::vector<float> result (signal.size());

    for (size_t i = 0; i < signal.size(); ++i)
    {
        float peak = 0.0f;

        // Each result is the peak |x| over the last window samples; near the start the window is
        // shorter.
        for (size_t k = i >= (size_t) window ? i - (size_t) window + 1 : 0; k <= i; ++k)
            peak = std::max (peak, std::abs (signal[k]));

        result[i] = peak;
    }

    return result;
}

std::vector<int> risesAbove (const std::vector<float>& env, float level, int holdOff)
{
    std::vector<int> rises;

    // Only upward crossings count, from at or below level to above it. A crossing holdOff samples
    // or fewer after the last kept rise is dropped, and sample 0 is never a rise.
    for (size_t i = 1; i < env.size(); ++i)
        if (env[i] > level && env[i - 1] <= level && (rises.empty() || (int) i - rises.back() > holdOff))
            rises.push_back ((int) i);

    return rises;
}

std::vector<Stretch> soundingStretches (const std::vector<float>& signal, float level, int minSilence)
{
    std::vector<Stretch> stretches;
    int quietSince = -1;

    for (int i = 0; i < (int) signal.size(); ++i)
    {
        if (std::abs (signal[(size_t) i]) <= level)
        {
            if (quietSince < 0)
                quietSince = i;

            continue;
        }

        // A loud sample starts a new stretch only after at least minSilence quiet samples or at
        // the very first one. Shorter gaps merge into the previous stretch, whose end is
        // exclusive.
        if (stretches.empty() || (quietSince >= 0 && i - quietSince >= minSilence))
            stretches.push_back ({ i, i + 1 });
        else
            stretches.back().end = i + 1;

        quietSince = -1;
    }

    return stretches;
}
} // namespace PassMeasure
