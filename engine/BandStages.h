#pragma once

#include "BandLayout.h"
#include "Stages.h"

// The band-generic halves of the stages in Stages.h. Each runs on the engine's calling
// thread and must not allocate or lock.

// Transforms each channel's frame, writes magnitudes and unit phasors, and turns the
// band's energy into its ratio to the previous step.
void analyseBand (EngineState& s, const BandLayout& band) noexcept;

// Scales the band's magnitudes, in every channel, by the part's mask and the band focus's gain,
// unless both are off (then it touches nothing). The part needs two channels. PartMask.cpp.
void maskPart (EngineState& s, const BandLayout& band) noexcept;

// Restarts the onset counter of every bin whose energy ratio jumped above its threshold or
// fell to near silence, and counts the others up to 255.
void countOnsets (const EngineState& s, const BandLayout& band) noexcept;

// Phase change per bin since the last analysis step; the analysed phasors move to the band's
// input phase table, where synthesis reads them, with their offsets from their peaks.
void advanceBandPhases (EngineState& s, const BandLayout& band) noexcept;

// Splits one channel's magnitudes into peak regions: peakOf[k] is the peak (local maximum) of
// the region that bin k lies in, regions bounded by the troughs between peaks.
void findPeakRegions (const float* magnitudes, uint16_t* peakOf, int count) noexcept;

// offsets[k] = phasors[k] times the conjugate of phasors[peakOf[k]] (exactly 1 at a peak), real
// parts then imaginary parts `imag` further on: the phase offset each bin keeps from its peak.
void measurePeakOffsets (const float* phasors, int imag, const uint16_t* peakOf, float* offsets, int count) noexcept;

// The output phases of one channel's bins 0 .. limit - 1 for a synthesis step that advances:
// each peak turns by its measured advance (or restarts from its analysed phase at an onset,
// when onsetsCount), and every other bin follows its peak at their analysed phase offset.
void lockBinsToPeaks (const BandLayout& band, int channel, int limit, bool onsetsCount) noexcept;

// Fills bins 0 .. limit - 1 of one channel's synthesis frame from the running output
// phasors: a leading or skipped step sounds only the bins of fresh onsets, forced (frozen)
// steps restart none.
void synthesiseBandBins (EngineState& s, const BandLayout& band, int channel, int limit, SynthesisMode mode,
                         bool forced) noexcept;

// Brings the input and output phasors of bins 0 .. count - 1 back to unit length.
void renormaliseBandPhasors (EngineState& s, const BandLayout& band, int count) noexcept;

// Reshapes fhtMagnForm and bassMagnForm by the formant factor (only when it is not 1).
void correctFormants (EngineState& s) noexcept;

// Splits each frequency between the bands: one channel's bass synthesis bins are weighted
// by the crossover, its main bins below `limit` by the complement at the same frequency.
void weightBassBins (EngineState& s, int channel) noexcept;
void weightMainBins (EngineState& s, int channel, int limit) noexcept;
