#pragma once

#include "BinLanes.h"
#include "EngineState.h"
#include "LaneMath.h"

// The formant correction's per-bin work, written once over the widest lane type it runs on:
// Float4 in Formant.cpp, Float8 in EightLaneStages.cpp. Real-time: allocates nothing.

// Smooths each channel's log envelope in place (bins 0 .. numBins - 1), then zeroes the two
// values past it that the reads at the top of the envelope take (Formant.cpp).
void smoothLogEnvelopes (EngineState& s, float* const* envelopes) noexcept;

inline namespace VELMAR_LANE_SET
{
// ln 0.01, the envelope floor: the log envelope is kept in nepers above it, so that a sweep
// starting from 0 starts from the floor. The floor keeps near-silent regions from being
// boosted by the flattening, and is the level given to bins whose shifted source lies beyond
// the envelope.
constexpr float logEnvelopeFloor = -4.6051702f;

// target[k] = the log envelope at read k (from `first`) minus the envelope at `own[k]`.
template <typename Wide, typename Own>
void envelopeChange (const EngineState& s, const float* env, int first, int count, Own own, float* target) noexcept
{
    const uint16_t* bins = s.formantReadBin.get() + first;
    const float* fractions = s.formantReadFraction.get() + first;
    forEachBin<Wide> (count,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L below = L::gather (env, bins + k), above = L::gather (env + 1, bins + k);
        (mulAdd (above - below, L::load (fractions + k), below) - own (lane, k)).store (target + k);
    });
}

// corrected[k] = magnitudes[k] e^corrected[k].
template <typename Wide>
void flattenByEnvelope (const float* magnitudes, float* corrected, int count) noexcept
{
    forEachBin<Wide> (count,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        (L::load (magnitudes + k) * expOf (L::load (corrected + k))).store (corrected + k);
    });
}

// correctFormants once the envelope reads are filled for the factor in force.
template <typename Wide>
void correctFormantsOn (EngineState& s) noexcept
{
    const int numBins = s.numBins;
    const int numBassBins = s.numBassBins;
    const int numChannels = s.numChannels;

    // Each channel's envelope is kept in its main synthesis frame, which is free until the
    // synthesis fills it right after this correction; one buffer per channel lets the
    // channels be smoothed side by side.
    float* envelopes[EngineState::maxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        envelopes[ch] = s.fhtBuff2[ch].get();
        // What the part keeps is shaped as in the whole mix: the envelope is the whole input's.
        const float* magn = (s.partMasked ? s.partWholeMagnitudes : s.fhtMagn)[ch].get();
        float* env = envelopes[ch];
        forEachBin<Wide> (numBins,
                          [&] (auto lane, int k)
                          {
            using L = decltype (lane);
            (logOf (L::load (magn + k)) - L::broadcast (logEnvelopeFloor)).store (env + k);
        });
    }
    smoothLogEnvelopes (s, envelopes);

    // Each bin's magnitude is flattened by the envelope at its own place and given the
    // envelope at the place the factor reads it from: times e to the difference of the two.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* env = envelopes[ch];
        float* magnForm = s.fhtMagnForm[ch].get();
        float* bassMagnForm = s.bassMagnForm[ch].get();

        envelopeChange<Wide> (
            s, env, 0, numBins, [&] (auto lane, int k) { return decltype (lane)::load (env + k); }, magnForm);
        // A bass bin is half a main bin wide.
        envelopeChange<Wide> (
            s, env, numBins, numBassBins,
            [&] (auto lane, int j)
            {
            using L = decltype (lane);
            float own[L::width];
            for (int i = 0; i < L::width; ++i)
                own[i] = env[(j + i) / 2];
            return L::load (own);
            },
            bassMagnForm);

        flattenByEnvelope<Wide> (s.fhtMagn[ch].get(), magnForm, numBins);
        flattenByEnvelope<Wide> (s.bassMagn[ch].get(), bassMagnForm, numBassBins);
    }
}
} // namespace VELMAR_LANE_SET

// correctFormantsOn<Float8> (EightLaneStages.cpp): call only where eightLanesAvailable().
void correctFormantsOnEightLanes (EngineState& s) noexcept;
