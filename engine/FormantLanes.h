#pragma once

#include "BinLanes.h"
#include "EngineState.h"
#include "LaneMath.h"

// The formant correction's per-bin work, written once over the widest lane type it runs on:
// Float4 in Formant.cpp, Float8 in EightLaneStages.cpp. Real-time: allocates nothing.

// The smoothing's segmented-scan tables, each numBins long: four for four segments, then four
// for eight (filled by fillFormantCutoff).
enum FormantScanTable
{
    coefficient,
    keep,
    fromTop,
    fromBottom,
    formantScanTables
};
float* scanTable (EngineState& s, int segments, int table) noexcept; // Formant.cpp

inline namespace VELMAR_LANE_SET
{
// ln 0.01, the envelope floor: the log envelope is kept in nepers above it, so that a sweep
// starting from 0 starts from the floor. The floor keeps near-silent regions from being
// boosted by the flattening, and is the level given to bins whose shifted source lies beyond
// the envelope.
constexpr float logEnvelopeFloor = -4.6051702f;
// Lets a one-pole pass over a stretch of zeros stay out of the denormal range.
constexpr float smoothingBias = 1e-30f;

// The smoothing runs as independent segments of the envelope at once, one per lane of L
// (a segmented scan): each one-pole sweep first runs within every segment from a running
// value of 0, then takes the true value carried in from the neighbouring segment and adds
// it, times the product of the coefficients crossed, to every bin. The recurrence through
// the running value is then as much shorter as there are lanes, and the lanes run side by side.
// Per bin the sweep computes p c + (e (1 - c) + bias), the literal e + ((p - e) c + bias)
// reassociated. Both round differently from the literal sequential form;
// tests/engine/LiteralReferenceTest holds the output within 100 dB of the literal engine.

// Between segment-major order (values[seg * length + i]) and lane-major order
// (lanes[i * w + seg], for L's w lanes), w by w bins with lane transposes (length is a multiple
// of w). A transpose is its own inverse, so both directions are the same moves.
template <typename L>
void reorderSegments (const float* from, float* to, int length, bool toLaneMajor) noexcept
{
    constexpr int w = L::width;
    for (int i = 0; i < length; i += w)
    {
        // Where row r of this block of bins lies in segment-major and in lane-major order.
        const auto segmentMajor = [&] (int r) { return r * length + i; };
        const auto laneMajor = [&] (int r) { return (i + r) * w; };
        L rows[w];
        for (int r = 0; r < w; ++r)
            rows[r] = L::load (from + (toLaneMajor ? segmentMajor (r) : laneMajor (r)));
        transposeLanes (rows);
        for (int r = 0; r < w; ++r)
            rows[r].store (to + (toLaneMajor ? laneMajor (r) : segmentMajor (r)));
    }
}

// One sweep over every channel's lane-major envelope: backward (from the top bin down) or
// forward. carried[seg] is the true running value entering each segment.
template <typename L>
void sweep (float* const* lanes, int numChannels, const float* c, const float* k, const float* crossed, int length,
            bool backward, bool floorAfter) noexcept
{
    constexpr int w = L::width;
    const L bias = L::broadcast (smoothingBias);
    L y[EngineState::maxChannels];
    for (int ch = 0; ch < numChannels; ++ch)
        y[ch] = L::broadcast (0.0f);

    for (int step = 0; step < length; ++step)
    {
        const int i = backward ? length - 1 - step : step;
        const L ci = L::load (c + i * w), ki = L::load (k + i * w);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* e = lanes[ch] + i * w;
            y[ch] = mulAdd (ci, y[ch], mulAdd (L::load (e), ki, bias));
            y[ch].store (e);
        }
    }

    // The true value entering each segment, from the segment the sweep comes from: the
    // first segment swept starts from 0; each next one from the previous one's last value,
    // corrected by its own carry.
    const int last = backward ? 0 : length - 1;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float carried[w];
        float incoming = 0.0f;
        for (int n = 0; n < w; ++n)
        {
            const int seg = backward ? w - 1 - n : n;
            carried[seg] = incoming;
            incoming = lanes[ch][last * w + seg] + crossed[last * w + seg] * incoming;
        }
        const L carry = L::load (carried);
        const L floor = L::broadcast (0.0f);
        for (int i = 0; i < length; ++i)
        {
            float* e = lanes[ch] + i * w;
            L v = mulAdd (L::load (crossed + i * w), carry, L::load (e));
            if (floorAfter)
                v = select (lessThan (v, floor), floor, v);
            v.store (e);
        }
    }
}

// Smooths each channel's log envelope in place (bins 0 .. numBins - 1) in as many segments as
// L has lanes, then zeroes the two values past it that the reads at the top of the envelope take.
template <typename L>
void smoothLogEnvelopes (EngineState& s, float* const* envelopes) noexcept
{
    constexpr int w = L::width;
    const int numChannels = s.numChannels;
    // Each channel's lane-major copy lives in its fhtMagnForm, which the flattening overwrites
    // only afterwards.
    const int length = s.numBins / w;
    float* lanes[EngineState::maxChannels] = {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        lanes[ch] = s.fhtMagnForm[ch].get();
        reorderSegments<L> (envelopes[ch], lanes[ch], length, true);
    }
    const float* c = scanTable (s, w, coefficient);
    const float* k = scanTable (s, w, keep);
    for (int pass = 0; pass < 2; ++pass)
    {
        sweep<L> (lanes, numChannels, c, k, scanTable (s, w, fromTop), length, true, false);
        sweep<L> (lanes, numChannels, c, k, scanTable (s, w, fromBottom), length, false, true);
    }
    for (int ch = 0; ch < numChannels; ++ch)
    {
        reorderSegments<L> (lanes[ch], envelopes[ch], length, false);
        envelopes[ch][s.numBins] = envelopes[ch][s.numBins + 1] = 0.0f;
    }
}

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
    smoothLogEnvelopes<Wide> (s, envelopes);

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
