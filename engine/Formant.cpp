#include "BandStages.h"
#include "BinLanes.h"
#include "EightLanes.h"
#include "FormantLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
// The envelope is the smoothed logarithm of the magnitudes, as a cepstral envelope is: smoothed
// in magnitude, a strong partial fills the troughs beside it and a narrow resonance spreads
// out, so the shape moved to the shifted place was not the vowel's (speech at +5 with
// formants kept: 8.2 dB from the input's envelope; in the log domain 6.7 dB).
// Smoothing coefficients run from exp (-pi/2 x 0.6) = 0.39 at bin 0 to exp (-pi/2 x 1.0) =
// 0.21 at the top. Four one-pole passes at 0.39 spread a bin over about two bins either side
// (86 Hz at 44.1 kHz): narrow enough to keep a resonance's peak where it is (at 0.58, the
// old start, it moved speech 1.3 dB further from its envelope), wide enough to damp the
// ripple of a 100 Hz voice's partials, 2.3 bins apart, by some 28 dB in the log envelope.
constexpr float cutoffStart = 0.6f;
constexpr float cutoffSpan = 0.4f;
constexpr float halfPi = 1.5707964f;
// Lets a one-pole pass over a stretch of zeros stay out of the denormal range.
constexpr float smoothingBias = 1e-30f;

// The smoothing runs as four independent segments of the envelope at once, one per lane
// (a segmented scan): each one-pole sweep first runs within every segment from a running
// value of 0, then takes the true value carried in from the neighbouring segment and adds
// it, times the product of the coefficients crossed, to every bin. The recurrence through
// the running value is then a quarter as long, and the lanes run side by side. Per bin the
// sweep computes p c + (e (1 - c) + bias), the literal e + ((p - e) c + bias) reassociated.
// Both round differently from the literal sequential form; tests/engine/LiteralReferenceTest
// holds the output within 100 dB of the literal engine.
constexpr int segments = Float4::width;

// Where table t of the scan tables (FormantScanTable) starts, for numBins bins.
float* scanTable (EngineState& s, int t)
{
    return s.formantScan.get() + (size_t) t * (size_t) s.numBins;
}
enum FormantScanTable
{
    coefficient,
    keep,
    fromTop,
    fromBottom
};

// Segment-major to lane-major: lanes[i * 4 + seg] = values[seg * length + i], four by four
// bins with lane transposes (length is a multiple of four).
void toLanes (const float* values, float* lanes, int length)
{
    for (int i = 0; i < length; i += segments)
    {
        Float4 rows[segments];
        for (int seg = 0; seg < segments; ++seg)
            rows[seg] = Float4::load (values + seg * length + i);
        transposeLanes (rows);
        for (int r = 0; r < segments; ++r)
            rows[r].store (lanes + (i + r) * segments);
    }
}

void fromLanes (const float* lanes, float* values, int length)
{
    for (int i = 0; i < length; i += segments)
    {
        Float4 rows[segments];
        for (int r = 0; r < segments; ++r)
            rows[r] = Float4::load (lanes + (i + r) * segments);
        transposeLanes (rows);
        for (int seg = 0; seg < segments; ++seg)
            rows[seg].store (values + seg * length + i);
    }
}

// One sweep over every channel's lane-major envelope: backward (from the top bin down) or
// forward. carried[seg] is the true running value entering each segment.
void sweep (float* const* lanes, int numChannels, const float* c, const float* k, const float* crossed, int length,
            bool backward, bool floorAfter) noexcept
{
    const Float4 bias = Float4::broadcast (smoothingBias);
    Float4 y[EngineState::maxChannels];
    for (int ch = 0; ch < numChannels; ++ch)
        y[ch] = Float4::broadcast (0.0f);

    for (int step = 0; step < length; ++step)
    {
        const int i = backward ? length - 1 - step : step;
        const Float4 ci = Float4::load (c + i * segments), ki = Float4::load (k + i * segments);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* e = lanes[ch] + i * segments;
            y[ch] = mulAdd (ci, y[ch], mulAdd (Float4::load (e), ki, bias));
            y[ch].store (e);
        }
    }

    // The true value entering each segment, from the segment the sweep comes from: the
    // first segment swept starts from 0; each next one from the previous one's last value,
    // corrected by its own carry.
    const int last = backward ? 0 : length - 1;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float carried[segments];
        float incoming = 0.0f;
        for (int n = 0; n < segments; ++n)
        {
            const int seg = backward ? segments - 1 - n : n;
            carried[seg] = incoming;
            incoming = lanes[ch][last * segments + seg] + crossed[last * segments + seg] * incoming;
        }
        const Float4 carry = Float4::load (carried);
        const Float4 floor = Float4::broadcast (0.0f);
        for (int i = 0; i < length; ++i)
        {
            float* e = lanes[ch] + i * segments;
            Float4 v = mulAdd (Float4::load (crossed + i * segments), carry, Float4::load (e));
            if (floorAfter)
                v = select (lessThan (v, floor), floor, v);
            v.store (e);
        }
    }
}
// Fills the envelope reads for the factor in force. A place at or past the envelope's last
// bin reads bin H, where the envelope is followed by zeros: the floor.
void fillFormantReads (EngineState& s) noexcept
{
    const int numBins = s.numBins;
    const auto place = [&] (int at, float x)
    {
        const int i = (int) x;
        const bool readable = i < numBins - 1;
        s.formantReadBin[at] = (uint16_t) (readable ? i : numBins);
        s.formantReadFraction[at] = readable ? x - (float) i : 0.0f;
    };
    for (int k = 0; k < numBins; ++k)
        place (k, (float) k * s.formantFactor);
    for (int j = 0; j < s.numBassBins; ++j)
        place (numBins + j, (float) j * s.formantFactor * 0.5f);
    s.formantReadFactor = s.formantFactor;
}
} // namespace

void fillFormantCutoff (EngineState& s)
{
    const int numBins = s.numBins;
    const float step = cutoffSpan / (float) numBins;
    float x = cutoffStart;

    for (int k = 0; k < numBins; ++k)
    {
        s.formantCutoff[k] = std::exp (-halfPi * x);
        x += step;
    }

    // The scan's tables, lane-major: coefficients, 1 - coefficients, and the products of the
    // coefficients a sweep crosses from a segment's end (backward: top down to the bin;
    // forward: bottom up to it), which carry a segment's entering value to each bin.
    const int length = numBins / segments;
    float* natural = scanTable (s, fromBottom); // scratch until filled last
    for (int k = 0; k < numBins; ++k)
        natural[k] = 1.0f - s.formantCutoff[k];
    toLanes (natural, scanTable (s, keep), length);
    toLanes (s.formantCutoff.get(), scanTable (s, coefficient), length);
    for (int seg = 0; seg < segments; ++seg)
    {
        float product = 1.0f;
        for (int i = length - 1; i >= 0; --i)
        {
            product *= s.formantCutoff[seg * length + i];
            scanTable (s, fromTop)[i * segments + seg] = product;
        }
    }
    for (int seg = 0; seg < segments; ++seg)
    {
        float product = 1.0f;
        for (int i = 0; i < length; ++i)
        {
            product *= s.formantCutoff[seg * length + i];
            natural[i * segments + seg] = product;
        }
    }
}

void smoothLogEnvelopes (EngineState& s, float* const* envelopes) noexcept
{
    const int numChannels = s.numChannels;
    // Each channel's lane-major copy lives in its fhtMagnForm, which the flattening overwrites
    // only afterwards.
    const int length = s.numBins / segments;
    float* lanes[EngineState::maxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        lanes[ch] = s.fhtMagnForm[ch].get();
        toLanes (envelopes[ch], lanes[ch], length);
    }
    const float* c = scanTable (s, coefficient);
    const float* k = scanTable (s, keep);
    for (int pass = 0; pass < 2; ++pass)
    {
        sweep (lanes, numChannels, c, k, scanTable (s, fromTop), length, true, false);
        sweep (lanes, numChannels, c, k, scanTable (s, fromBottom), length, false, true);
    }
    for (int ch = 0; ch < numChannels; ++ch)
    {
        fromLanes (lanes[ch], envelopes[ch], length);
        envelopes[ch][s.numBins] = envelopes[ch][s.numBins + 1] = 0.0f;
    }
}

// Real-time: must not allocate or lock.
void correctFormants (EngineState& s) noexcept
{
    if (s.formantReadFactor != s.formantFactor)
        fillFormantReads (s);
    if (eightLanesAvailable())
        correctFormantsOnEightLanes (s);
    else
        correctFormantsOn<Float4> (s);
}
