#pragma once

#include "BandLayout.h"
#include "BinLanes.h"

// The per-bin halves of peak locking (PeakLocking.cpp), written once over the widest lane type
// they run on: Float4 in PeakLocking.cpp, Float8 in EightLaneStages.cpp.

inline namespace VELMAR_LANE_SET
{
template <typename Wide>
void measurePeakOffsetsOn (const float* phasors, int imag, const uint16_t* peakOf, float* offsets, int count) noexcept
{
    forEachBin<Wide> (count,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        // The bin's analysed phasor times the conjugate of its peak's; a peak's own offset is
        // exactly 1, so that turning it by the offset leaves its phase as it is, bit for bit.
        const L aRe = L::load (phasors + k), aIm = L::load (phasors + imag + k);
        const L pRe = L::gather (phasors, peakOf + k), pIm = L::gather (phasors + imag, peakOf + k);
        const auto own = L::indexIsBin (peakOf + k, k);
        select (own, L::broadcast (1.0f), aRe * pRe + aIm * pIm).store (offsets + k);
        select (own, L::broadcast (0.0f), aIm * pRe - aRe * pIm).store (offsets + imag + k);
    });
}

template <typename Wide>
void lockBinsToPeaksOn (const BandLayout& band, int channel, int limit, bool onsetsCount) noexcept
{
    const int imag = band.phasorImag;
    const uint16_t* peakOf = (*band.peaks)[channel].get();
    const uint8_t* counters = band.onsetCounters;
    const float* advance = (*band.phaseAdvance)[channel].get();
    const float* analysed = (*band.inputPhase)[channel].get();
    const float* offsets = (*band.peakOffsets)[channel].get();
    float* phase = (*band.outputPhase)[channel].get();
    const uint8_t noOnsets[widestLanes] = { 1, 1, 1, 1, 1, 1, 1, 1 };

    // Every bin below the limit turns by its measured advance, or restarts from its analysed
    // phase at a fresh onset; only the peaks' results are kept, the rest is overwritten below.
    forEachBin<Wide> (limit,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L oRe = L::load (phase + k), oIm = L::load (phase + imag + k);
        const L fRe = L::load (advance + k), fIm = L::load (advance + imag + k);
        const auto onset = L::countersAreZero (onsetsCount ? counters + k : noOnsets);
        select (onset, L::load (analysed + k), oRe * fRe - oIm * fIm).store (phase + k);
        select (onset, L::load (analysed + imag + k), oRe * fIm + oIm * fRe).store (phase + imag + k);
    });
    // Bin 0 pairs the DC term with the Nyquist term, which over a hop (an even number of
    // samples) comes back to itself: neither turns, and the bin keeps its analysed value. Run
    // on by its measured advance, a repeated frame turned DC into a Nyquist whistle.
    phase[0] = analysed[0];
    phase[imag] = analysed[imag];
    // The peak of the region that reaches across the limit lies above it: it turns alone.
    const int lastPeak = peakOf[limit - 1];
    if (lastPeak >= limit)
    {
        const float oRe = phase[lastPeak], oIm = phase[imag + lastPeak];
        const float fRe = advance[lastPeak], fIm = advance[imag + lastPeak];
        const bool onset = onsetsCount && counters[lastPeak] == 0;
        phase[lastPeak] = onset ? analysed[lastPeak] : oRe * fRe - oIm * fIm;
        phase[imag + lastPeak] = onset ? analysed[imag + lastPeak] : oRe * fIm + oIm * fRe;
    }

    // Each bin takes its peak's new phase turned by its offset. Bins only ever read peaks,
    // which this leaves unchanged (offset 1), so the pass may run in place.
    forEachBin<Wide> (limit,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L oRe = L::gather (phase, peakOf + k), oIm = L::gather (phase + imag, peakOf + k);
        const L dRe = L::load (offsets + k), dIm = L::load (offsets + imag + k);
        (oRe * dRe - oIm * dIm).store (phase + k);
        (oRe * dIm + oIm * dRe).store (phase + imag + k);
    });
}
} // namespace VELMAR_LANE_SET

// The same on Float8 (EightLaneStages.cpp): call only where eightLanesAvailable().
void measurePeakOffsetsOnEightLanes (const float* phasors, int imag, const uint16_t* peakOf, float* offsets,
                                     int count) noexcept;
void lockBinsToPeaksOnEightLanes (const BandLayout& band, int channel, int limit, bool onsetsCount) noexcept;
