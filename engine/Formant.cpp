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

    // The scan's tables for each segment count, lane-major (table[i * segments + seg] for bin
    // seg * length + i): coefficients, 1 - coefficients, and the products of the coefficients a
    // sweep crosses from a segment's end (backward: top down to the bin; forward: bottom up to
    // it), which carry a segment's entering value to each bin.
    for (const int segments : { Float4::width, widestLanes })
    {
        const int length = numBins / segments;
        for (int seg = 0; seg < segments; ++seg)
        {
            float product = 1.0f;
            for (int i = length - 1; i >= 0; --i)
            {
                const float c = s.formantCutoff[seg * length + i];
                product *= c;
                scanTable (s, segments, coefficient)[i * segments + seg] = c;
                scanTable (s, segments, keep)[i * segments + seg] = 1.0f - c;
                scanTable (s, segments, fromTop)[i * segments + seg] = product;
            }
            product = 1.0f;
            for (int i = 0; i < length; ++i)
            {
                product *= s.formantCutoff[seg * length + i];
                scanTable (s, segments, fromBottom)[i * segments + seg] = product;
            }
        }
    }
}

float* scanTable (EngineState& s, int segments, int table) noexcept
{
    const int first = segments == Float4::width ? 0 : formantScanTables;
    return s.formantScan.get() + (size_t) (first + table) * (size_t) s.numBins;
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
