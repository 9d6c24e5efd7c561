#pragma once

#include <cstdint>
#include <vector>

// Deterministic test material, made in code. Multichannel results are interleaved.
namespace TestSignals
{
// A sine of the given frequency and amplitude, starting at phase 0.
std::vector<float> sine (double frequency, double sampleRate, int frames, float amplitude = 0.5f);

// Uniform white noise in [-amplitude, amplitude] from a fixed-seed generator.
std::vector<float> noise (int frames, float amplitude, uint32_t seed);

// A short music-like piece: four-note chords with harmonics changing every half second, each
// with an attack and a decay, low-level noise and a click every quarter second. Channels
// get slightly different voicings so that stereo material is not mono in disguise.
std::vector<float> musicLike (double sampleRate, int frames, int numChannels, uint32_t seed = 1);

// A synthetic vowel: a unit pulse train at f0 sent through a cascade of two-pole
// resonators at the given centre frequencies and bandwidths, scaled to a peak of 0.5.
struct Resonance
{
    double frequency, bandwidth;
};
std::vector<float> vowel (double f0, double sampleRate, int frames, const std::vector<Resonance>& resonances);

// Spreads a mono signal over channels, channel c scaled by gains[c].
std::vector<float> interleave (const std::vector<float>& mono, const std::vector<float>& gains);

// One channel of an interleaved signal.
std::vector<float> channel (const std::vector<float>& interleaved, int numChannels, int index);
}
