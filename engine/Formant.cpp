#include "BandStages.h"
#include "BinLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Smoothing coefficients run from exp (-pi/2 x 0.35) at bin 0 to exp (-pi/2 x 1.0) at the
// top, so low bins, where partials lie far apart in bins, are smoothed harder.
constexpr float cutoffStart = 0.35f;
constexpr float cutoffSpan = 0.65f;
constexpr float halfPi = 1.5707964f;
// Lets a one-pole pass over a stretch of zeros stay out of the denormal range.
constexpr float smoothingBias = 1e-30f;
// Envelope floor: keeps near-silent regions from being boosted by the flattening, and the
// level given to bins whose shifted source lies beyond the envelope.
constexpr float envelopeFloor = 0.01f;

// One backward and one forward one-pole pass over the envelopes of all channels. The
// channels run side by side so that their independent recurrences overlap in the pipeline;
// each channel's arithmetic is exactly that of a pass of its own. The forward pass floors
// the envelope, while the running value carries on from the unfloored one.
// e + ((p - e) c + bias) is computed as p c + (e (1 - c) + bias): the recurrence through p
// is then one multiply and one add long instead of four dependent operations. It rounds
// differently from the literal form; tests/engine/LiteralReferenceTest holds the output
// within 100 dB of the literal engine.
void smoothEnvelopes (float* const* envelopes, int numChannels, const float* cutoff, int count) noexcept
{
    float p[EngineState::maxChannels] = {};
    for (int j = count - 1; j >= 0; --j)
    {
        const float c = cutoff[j], keep = 1.0f - c;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& e = envelopes[ch][j];
            e = p[ch] * c + (e * keep + smoothingBias);
            p[ch] = e;
        }
    }

    std::fill (p, p + numChannels, 0.0f);
    for (int j = 0; j < count; ++j)
    {
        const float c = cutoff[j], keep = 1.0f - c;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& e = envelopes[ch][j];
            e = p[ch] * c + (e * keep + smoothingBias);
            p[ch] = e;
            e = e < envelopeFloor ? envelopeFloor : e;
        }
    }
}

// The envelope read at a fractional bin, or the floor beyond `readableBins` - 1.
float envelopeAt (const float* env, float x, int readableBins) noexcept
{
    const int i = (int) x;
    if (i < readableBins - 1)
        return env[i] + (env[i + 1] - env[i]) * (x - (float) i);
    return envelopeFloor;
}
}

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
}

// Real-time: must not allocate or lock.
void correctFormants (EngineState& s) noexcept
{
    const int numBins = s.numBins;
    const int numBassBins = s.numBassBins;
    const int numChannels = s.numChannels;
    const float factor = s.formantFactor;

    // Each channel's envelope is kept in its main synthesis frame, which is free until the
    // synthesis fills it right after this correction; one buffer per channel lets the
    // channels be smoothed side by side.
    float* envelopes[EngineState::maxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        envelopes[ch] = s.fhtBuff2[ch].get();
        std::copy (s.fhtMagn[ch].get(), s.fhtMagn[ch].get() + numBins, envelopes[ch]);
    }

    smoothEnvelopes (envelopes, numChannels, s.formantCutoff.get(), numBins);
    smoothEnvelopes (envelopes, numChannels, s.formantCutoff.get(), numBins);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* env = envelopes[ch];
        const float* magn = s.fhtMagn[ch].get();
        float* magnForm = s.fhtMagnForm[ch].get();
        const float* bassMagn = s.bassMagn[ch].get();
        float* bassMagnForm = s.bassMagnForm[ch].get();

        forEachBin (numBins, [&] (auto lane, int k)
        {
            using L = decltype (lane);
            (L::load (magn + k) / L::load (env + k)).store (magnForm + k);
        });

        // A bass bin is half a main bin wide.
        for (int j = 0; j < numBassBins; ++j)
            bassMagnForm[j] = bassMagn[j] / env[j / 2];

        // Reading the envelope at a scaled position gathers from arbitrary bins, which the
        // four-wide lanes cannot load; these two loops stay scalar.
        for (int k = 0; k < numBins; ++k)
            magnForm[k] *= envelopeAt (env, (float) k * factor, numBins);

        // The bass band reads the same main-band envelope, so it may read as far as it does.
        for (int j = 0; j < numBassBins; ++j)
            bassMagnForm[j] *= envelopeAt (env, (float) j * factor * 0.5f, numBins);
    }
}
