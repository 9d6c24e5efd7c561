#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One channel's overview: entry k is the largest absolute sample value of pixel column k,
// 0 where no sample landed.
struct PeakArray
{
    // Walks the samples in blocks of numSamples / numColumns (at least 1). Blocks beyond the
    // last column overwrite it, so when the division leaves a remainder the last column holds
    // the peak of the final block only. NaN samples are skipped.
    static PeakArray fromSamples (const float* samples, juce::int64 numSamples, int numColumns);

    std::vector<float> values;
};
