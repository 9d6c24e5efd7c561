/*
 * Synthesises repeatable test audio: a chord with noise bursts on every beat and a low thump on
 * each bar's first beat, a steady harmonic tone, seeded noise, and silence. Each signal is built
 * as one mono vector and copied into every channel, so all channels are identical.
 */
#include "MusicSignals.h"

#include <cmath>

namespace
{
constexpr double twoPi = 2.0 * M_PI;

juce::AudioBuffer<float> copiedToChannels (const std::vector<float>& mono, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) mono.size());

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, mono.data(), (int) mono.size());

    return buffer;
}

// Six harmonics with the nth at 1/n of the amplitude, a sawtooth-like spectrum rather than a bare
// sine.
void addTone (std::vector<float>& mono, double sampleRate, double hz, float amplitude)
{
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += amplitude / (float) harmonic * (float) std::sin (twoPi * hz * harmonic * (double) i / sampleRate);
}

// A fixed sequence, so that every run hears the same noise.
float nextNoise (juce::uint32& state)
{
    // A linear congruential step; the top 24 bits are scaled to [-1, 1).
    state = state * 1664525u + 1013904223u;
    return (float) (state >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
}
} // namespace

namespace MusicSignals
{
juce::AudioBuffer<float> pulse (int numChannels, double sampleRate, double seconds, double bpm, int meter)
{
    // The length is truncated to whole samples.
    std::vector<float> mono ((size_t) (seconds * sampleRate), 0.0f);

    // A quiet A minor chord (A, C, E) sounds under the beats.
    for (const auto hz : { 220.0, 261.63, 329.63 })
        addTone (mono, sampleRate, hz, 0.04f);

    juce::uint32 state = 1;
    // A 30 ms noise burst and a 150 ms thump; at 44100 Hz these are 1323 and 6615 samples.
    const auto burst = (size_t) (0.03 * sampleRate), thump = (size_t) (0.15 * sampleRate);

    for (int beat = 0;; ++beat)
    {
        // Each start is rounded from its own beat time, so rounding does not accumulate; at 120
        // BPM, beat 3 starts at 1.5 s, sample 66150.
        const auto start = (size_t) std::llround (beat * 60.0 / bpm * sampleRate);

        if (start >= mono.size())
            break;

        for (size_t i = 0; i < burst && start + i < mono.size(); ++i)
            mono[start + i] += 0.4f * nextNoise (state) * (float) std::exp (-8.0 * (double) i / (double) burst);

        // Beat 0 and every meter-th beat after it get a decaying 55 Hz thump, which marks the
        // downbeats.
        if (beat % meter == 0)
            for (size_t i = 0; i < thump && start + i < mono.size(); ++i)
                mono[start + i] += 0.5f
                                   * (float) (std::sin (twoPi * 55.0 * (double) i / sampleRate)
                                              * std::exp (-5.0 * (double) i / (double) thump));
    }

    return copiedToChannels (mono, numChannels);
}

juce::AudioBuffer<float> tone (int numChannels, double sampleRate, double seconds, double hz)
{
    std::vector<float> mono ((size_t) (seconds * sampleRate), 0.0f);
    addTone (mono, sampleRate, hz, 0.2f);
    return copiedToChannels (mono, numChannels);
}

juce::AudioBuffer<float> noise (int numChannels, double sampleRate, double seconds)
{
    std::vector<float> mono ((size_t) (seconds * sampleRate));
    // Seed 7 differs from the pulse's seed of 1, so this noise is not the sequence used in the
    // bursts.
    juce::uint32 state = 7;

    for (auto& sample : mono)
        sample = 0.33f * nextNoise (state);

    return copiedToChannels (mono, numChannels);
}

juce::AudioBuffer<float> silence (int numChannels, double sampleRate, double seconds)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) (seconds * sampleRate));
    // AudioBuffer's constructor leaves the samples uninitialised, so the buffer must be cleared.
    buffer.clear();
    return buffer;
}
} // namespace MusicSignals
