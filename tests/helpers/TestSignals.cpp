/*
 * Generates repeatable float test signals. sine, noise and vowel return mono vectors, musicLike
 * writes chords, noise and clicks straight into interleaved channels, and two helpers spread a
 * mono signal over channels or pull one channel out. Randomness comes only from the local Lcg
 * seeded by the caller, so equal seeds yield equal samples. Samples are computed in double and
 * stored as float.
 */
#include "TestSignals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// A small linear congruential generator: the same sequence on every platform.
struct Lcg
{
    uint32_t state;
    float next() noexcept // uniform in [-1, 1)
    {
        // The state update wraps modulo 2^32. The top 24 bits divided by 2^23 span [0, 2), and
        // subtracting one gives [−1, 1).
        state = state * 1664525u + 1013904223u;
        return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
    }
};
}

namespace TestSignals
{
std::vector<float> sine (double frequency, double sampleRate, int frames, float amplitude)
{
    std::vector<float> out ((size_t) frames);
    // Each sample's phase is computed from its index, so no rounding error builds up over long
    // signals.
    for (int i = 0; i < frames; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (twoPi * frequency * i / sampleRate);
    return out;
}

std::vector<float> noise (int frames, float amplitude, uint32_t seed)
{
    Lcg random { seed };
    std::vector<float> out ((size_t) frames);
    for (auto& x : out)
        x = amplitude * random.next();
    return out;
}

std::vector<float> musicLike (double sampleRate, int frames, int numChannels, uint32_t seed)
{
    // Root notes of a four-chord loop (A minor, F, C, G) and the chord's intervals in semitones.
    static const double roots[] = { 220.0, 174.61, 261.63, 196.0 };
    static const int intervals[] = { 0, 3, 7, 12 };
    // Clicks come twice per chord. At 48 kHz these are 24000 and 12000 frames.
    const int chordFrames = (int) (sampleRate * 0.5);
    const int clickFrames = (int) (sampleRate * 0.25);

    // One generator serves all channels in turn, so every channel gets its own noise and click
    // signs.
    Lcg random { seed };
    std::vector<float> out ((size_t) frames * (size_t) numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A major third apart per channel keeps the channels correlated but different.
        const double detune = std::pow (2.0, (ch % 2) * 4.0 / 12.0);

        for (int i = 0; i < frames; ++i)
        {
            // The chord steps through the four roots one per chordFrames. t restarts with each
            // chord, so the envelope retriggers.
            const int chord = (i / chordFrames) % 4;
            const double t = (i % chordFrames) / sampleRate;
            // Linear rise over the first 10 ms, then an e^(−3t) decay. At t = 0.5 s, just before
            // the next chord, the envelope is about 0.22.
            const double envelope = std::min (1.0, t / 0.01) * std::exp (-3.0 * t);
            double sum = 0.0;

            for (int note = 0; note < 4; ++note)
            {
                const double f = roots[chord] * detune * std::pow (2.0, intervals[note] / 12.0);
                // Harmonic h of each note has amplitude 1/h², so one note sums to at most about
                // 1.42 and four notes to about 5.69.
                for (int harmonic = 1; harmonic <= 4; ++harmonic)
                    sum += std::sin (twoPi * f * harmonic * i / sampleRate) / (harmonic * harmonic);
            }

            const double clickTime = (i % clickFrames) / sampleRate;
            // Each click is a 2 ms burst decaying with a 0.4 ms time constant, with its sign drawn
            // anew on every sample.
            const double click = clickTime < 0.002 ? std::exp (-clickTime / 0.0004) * (random.next() > 0.0f ? 1.0 : -1.0)
                                                   : 0.0;
            // With the chord sum at most about 5.69, the mix can reach about 0.68 + 0.02 + 0.3,
            // just over 1.0.
            out[(size_t) i * (size_t) numChannels + (size_t) ch] = (float) (0.12 * envelope * sum + 0.02 * random.next()
                                                                            + 0.3 * click);
        }
    }
    return out;
}

std::vector<float> vowel (double f0, double sampleRate, int frames, const std::vector<Resonance>& resonances)
{
    std::vector<double> signal ((size_t) frames, 0.0);
    // The period need not be a whole number. Pulses land at truncated positions, so the average
    // pitch is f0 while single intervals differ by a sample. Example: f0 = 220 at 48 kHz gives a
    // period of 218.18 samples.
    const double period = sampleRate / f0;
    for (double position = 0.0; position < frames; position += period)
        signal[(size_t) position] = 1.0;

    for (const auto& r : resonances)
    {
        // The pole radius is e^(−π·B/fs) and the pole angle sets the centre frequency. Example: B
        // = 100 Hz at 48 kHz gives a radius of about 0.9935.
        const double radius = std::exp (-0.5 * twoPi * r.bandwidth / sampleRate);
        const double a1 = 2.0 * radius * std::cos (twoPi * r.frequency / sampleRate);
        const double a2 = -radius * radius;
        double y1 = 0.0, y2 = 0.0;
        // Each resonator filters the previous one's output in place, so the resonances multiply.
        // y1 and y2 start from zero for each resonator.
        for (auto& x : signal)
        {
            const double y = x + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            x = y;
        }
    }

    // The tiny floor avoids dividing by zero when the signal is empty or silent.
    double peak = 1e-30;
    for (double x : signal)
        peak = std::max (peak, std::abs (x));

    std::vector<float> out ((size_t) frames);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (float) (0.5 * signal[i] / peak);
    return out;
}

std::vector<float> interleave (const std::vector<float>& mono, const std::vector<float>& gains)
{
    // The output has mono.size() frames of gains.size() channels each; empty gains give an empty
    // result.
    const size_t numChannels = gains.size();
    std::vector<float> out (mono.size() * numChannels);
    for (size_t i = 0; i < mono.size(); ++i)
        for (size_t ch = 0; ch < numChannels; ++ch)
            out[i * numChannels + ch] = mono[i] * gains[ch];
    return out;
}

std::vector<float> channel (const std::vector<float>& interleaved, int numChannels, int index)
{
    // Trailing samples that do not fill a whole frame are dropped. index must be below
    // numChannels.
    std::vector<float> out (interleaved.size() / (size_t) numChannels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[i * (size_t) numChannels + (size_t) index];
    return out;
}
}
