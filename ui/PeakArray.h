#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One channel's overview: entry k is the largest absolute sample value of pixel column k,
// 0 where no sample landed.
struct PeakArray
{
    // The largest magnitude of `count` samples, 0 for none; NaN samples are skipped.
    static float peakOf (const float* samples, juce::int64 count);

    std::vector<float> values;
};
