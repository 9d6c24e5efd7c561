#include "PeakArray.h"

#include <cmath>

PeakArray PeakArray::fromSamples (const float* samples, juce::int64 numSamples, int numColumns)
{
    PeakArray result;
    result.values.assign ((size_t) juce::jmax (0, numColumns), 0.0f);

    if (numSamples <= 0 || numColumns <= 0)
        return result;

    const auto samplesPerColumn = juce::jmax ((juce::int64) 1, numSamples / numColumns);
    const auto lastColumn = (juce::int64) numColumns - 1;

    for (juce::int64 block = 0, start = 0; start < numSamples; ++block, start += samplesPerColumn)
    {
        const auto end = juce::jmin (start + samplesPerColumn, numSamples);
        auto peak = 0.0f;

        for (auto i = start; i < end; ++i)
        {
            const auto magnitude = std::abs (samples[i]);

            // A NaN compares false and so never becomes the peak.
            if (magnitude > peak)
                peak = magnitude;
        }

        result.values[(size_t) juce::jmin (block, lastColumn)] = peak;
    }

    return result;
}
