#pragma once

#include "PeakArray.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A wave's peaks at every power-of-two resolution from blockSamples samples a peak up, built once
// per wave, so that any stretch of it at any zoom is summed from at most a few peaks per pixel:
// a 60-minute file draws as fast as a second of it. Stretches finer than a block are read from
// the samples themselves, so the wave must outlive the cache's next build or clear.
// Message thread.
class PeakCache
{
public:
    static constexpr int blockSamples = 64;

    // Reads the whole wave once.
    void build (const juce::AudioBuffer<float>& wave);
    void clear();

    int getNumChannels() const noexcept { return (int) levels.size(); }

    // One peak per column: column k holds the largest magnitude of samples
    // [firstSample + k * samplesPerColumn, firstSample + (k + 1) * samplesPerColumn), 0 where no
    // sample of the wave lies.
    PeakArray columns (int channel, double firstSample, double samplesPerColumn, int numColumns) const;

private:
    const juce::AudioBuffer<float>* wave = nullptr;
    juce::int64 length = 0;
    std::vector<std::vector<std::vector<float>>> levels; // [channel][level][block]; level L: blocks of 64 << L
};
