// The per-bin stages on eight AVX lanes with fused multiply-adds. Like the transform's AVX2
// pass, this file is compiled with -mavx2 -mfma (engine/CMakeLists.txt) and its functions are
// called only where eightLanesAvailable(), so the rest of the engine still runs on any x86-64.
#include "AnalysisLanes.h"
#include "EightLanes.h"
#include "FormantLanes.h"
#include "SynthesisLanes.h"

#if VELMAR_EIGHT_LANES
using EightLanes = Float8;
#else
// Never called there; the four-lane form keeps the program linking.
using EightLanes = Float4;
#endif

bool eightLanesCompiled() noexcept
{
    return VELMAR_EIGHT_LANES;
}

void correctFormantsOnEightLanes (EngineState& s) noexcept
{
    correctFormantsOn<EightLanes> (s);
}

void measurePeakOffsetsOnEightLanes (const float* phasors, int imag, const uint16_t* peakOf, float* offsets,
                                     int count) noexcept
{
    measurePeakOffsetsOn<EightLanes> (phasors, imag, peakOf, offsets, count);
}

void lockBinsToPeaksOnEightLanes (const BandLayout& band, int channel, int limit, bool onsetsCount) noexcept
{
    lockBinsToPeaksOn<EightLanes> (band, channel, limit, onsetsCount);
}

void synthesiseBandBinsOnEightLanes (EngineState& s, const BandLayout& band, int channel, int limit, SynthesisMode mode,
                                     bool forced) noexcept
{
    synthesiseBandBinsOn<EightLanes> (s, band, channel, limit, mode, forced);
}

void overlapAddOnEightLanes (EngineState& s, int channel, bool closing) noexcept
{
    overlapAddOn<EightLanes> (s, channel, closing);
}

void measureBinsOnEightLanes (const float* spectrumRe, const float* spectrumIm, float* phasorRe, float* phasorIm,
                              float* magnitudes, float* energy, int count) noexcept
{
    measureBinsOn<EightLanes> (spectrumRe, spectrumIm, phasorRe, phasorIm, magnitudes, energy, count);
}

void takeEnergyRatiosOnEightLanes (float* energy, float* energyBank, int count) noexcept
{
    takeEnergyRatiosOn<EightLanes> (energy, energyBank, count);
}

void measurePhaseAdvanceOnEightLanes (const float* current, float* previous, float* advance, int imag, int count) noexcept
{
    measurePhaseAdvanceOn<EightLanes> (current, previous, advance, imag, count);
}
