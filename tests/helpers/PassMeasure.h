#pragma once

#include <vector>

// Finding the passes of a looped range in rendered or recorded sound, for the speed trainer's
// tests: where a loud accent rises, and the stretches of sound between silences.
namespace PassMeasure
{
// The largest magnitude over the `window` samples ending at each sample.
std::vector<float> envelope (const std::vector<float>& signal, int window);

// Where the envelope rises above `level` after having been below it; a rise within `holdOff`
// samples of the previous one belongs to the same accent.
std::vector<int> risesAbove (const std::vector<float>& env, float level, int holdOff);

// A stretch of sound: [start, end), end being the sample after the last loud one.
struct Stretch
{
    int start, end;
    int length() const { return end - start; }
};

// Stretches of sound between silences; a silence is at least `minSilence` samples all quieter
// than `level`.
std::vector<Stretch> soundingStretches (const std::vector<float>& signal, float level, int minSilence);
} // namespace PassMeasure
