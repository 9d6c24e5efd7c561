#include "PeakArray.h"

#include <cmath>

float PeakArray::peakOf (const float* samples, juce::int64 count)
{
    auto peak = 0.0f;

    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        // A NaN compares false and so never becomes the peak.
        if (magnitude > peak)
            peak = magnitude;
    }

    return peak;
}
