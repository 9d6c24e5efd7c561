#pragma once

#include "BandLayout.h"
#include "BinLanes.h"
#include "PeakLockingLanes.h"

// The synthesis's per-bin and per-sample loops (Synthesis.cpp), written once over the widest
// lane type they run on: Float4 in Synthesis.cpp, Float8 in EightLaneStages.cpp.

inline namespace VELMAR_LANE_SET
{
template <typename Wide>
void synthesiseBandBinsOn (EngineState& s, const BandLayout& band, int channel, int limit, SynthesisMode mode,
                           bool forced) noexcept
{
    const bool formantsShifted = s.formantFactor != 1.0f;
    const float* magnitudes = (formantsShifted ? *band.formantMagnitudes : *band.magnitudes)[channel].get();
    const float* analysed = (*band.inputPhase)[channel].get();
    float* phase = (*band.outputPhase)[channel].get();
    float* dest = (*band.synthesisFrame)[channel].get();
    const int imag = band.phasorImag;
    const int destImag = band.synthesisImag;
    const uint8_t* counters = band.onsetCounters;
    // A frozen spectrum keeps turning, and a repeated frame restarts nothing: only the first
    // synthesis after an analysis sees its onsets.
    const bool onsetsCount = s.onsetsFresh && ! forced;
    const uint8_t noOnsets[widestLanes] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    const bool advancing = mode == SynthesisMode::single || mode == SynthesisMode::closing;
    const float scale = s.synthesisScale;

    if (advancing)
        lockBinsToPeaksOn<Wide> (band, channel, limit, onsetsCount);

    forEachBin<Wide> (limit,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L a = L::broadcast (scale) * L::load (magnitudes + k);
        L newRe = L::load (phase + k), newIm = L::load (phase + imag + k), amplitude = a;

        if (! advancing)
        {
            // Leading and skipped steps sound only their onsets; steady bins wait for the
            // closing frame and keep their phase.
            const auto onset = L::countersAreZero (onsetsCount ? counters + k : noOnsets);
            newRe = select (onset, L::load (analysed + k), newRe);
            newIm = select (onset, L::load (analysed + imag + k), newIm);
            amplitude = select (onset, a, L::broadcast (0.0f));
            newRe.store (phase + k);
            newIm.store (phase + imag + k);
        }

        (amplitude * newRe).store (dest + k);
        (amplitude * newIm).store (dest + destImag + k);
    });
}

// to[j] = window[j] frame[j] + from[j] for j below count; `from` may be `to` itself or lie a
// whole lane or more above it.
template <typename Wide>
void addWindowedOn (float* to, const float* from, const float* window, const float* frame, int count) noexcept
{
    forEachBin<Wide> (count,
                      [&] (auto lane, int j)
                      {
        using L = decltype (lane);
        mulAdd (L::load (window + j), L::load (frame + j), L::load (from + j)).store (to + j);
    });
}

// Adds one channel's new frames of both bands into its accumulator: the bass frame over all
// 2N positions, the main frame over the first N, where their input frames came from. A step
// that is not closing a group first moves the accumulator on by one hop; the closing frame is
// added in place, since the leading step has moved it on already, so steady bins overlap four
// deep as at any speed and take no gain.
template <typename Wide>
void overlapAddOn (EngineState& s, int channel, bool closing) noexcept
{
    const int n = s.fftSize, bassN = s.bassFftSize, hop = closing ? 0 : s.hopSize;
    float* out = s.outBuff[channel].get();
    const float* bass = s.bassBuff3[channel].get();
    const float* bassWindow = s.bassOutputWindow.get();

    addWindowedOn<Wide> (out, out + hop, bassWindow, bass, bassN - hop);
    for (int j = bassN - hop; j < bassN; ++j)
        out[j] = bassWindow[j] * bass[j];
    addWindowedOn<Wide> (out, out, s.fhtOutputWindow.get(), s.fhtBuff2[channel].get(), n);
}
} // namespace VELMAR_LANE_SET

// The same on Float8 (EightLaneStages.cpp): call only where eightLanesAvailable().
void synthesiseBandBinsOnEightLanes (EngineState& s, const BandLayout& band, int channel, int limit, SynthesisMode mode,
                                     bool forced) noexcept;
void overlapAddOnEightLanes (EngineState& s, int channel, bool closing) noexcept;
