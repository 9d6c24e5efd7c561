#pragma once

#include "BinLanes.h"

// The analysis's per-bin loops (Analysis.cpp), written once over the widest lane type they run
// on: Float4 in Analysis.cpp, Float8 in EightLaneStages.cpp.

inline namespace VELMAR_LANE_SET
{
// Keeps silent bins finite: their magnitude is sqrt (1e-30) and their phasor (0, 0).
constexpr float magnitudeFloor = 1e-30f;
// Keeps the energy ratio finite after a silent step.
constexpr float energyFloor = 1e-30f;

// Magnitudes and unit phasors of one channel; adds the bins' energy into `energy`.
// The phasor uses an exact reciprocal: the running output phasors multiply these every
// hop, and a coarse estimate would let their length drift between renormalisations.
template <typename Wide>
void measureBinsOn (const float* spectrumRe, const float* spectrumIm, float* phasorRe, float* phasorIm,
                    float* magnitudes, float* energy, int count) noexcept
{
    forEachBin<Wide> (count,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L re = L::load (spectrumRe + k), im = L::load (spectrumIm + k);
        const L e = re * re + im * im;
        (L::load (energy + k) + e).store (energy + k);
        const L m = squareRoot (e + L::broadcast (magnitudeFloor));
        m.store (magnitudes + k);
        const L inverse = L::broadcast (1.0f) / m;
        (re * inverse).store (phasorRe + k);
        (im * inverse).store (phasorIm + k);
    });
}

// energy becomes its ratio to the previous step's; the bank keeps this step's energy.
template <typename Wide>
void takeEnergyRatiosOn (float* energy, float* energyBank, int count) noexcept
{
    forEachBin<Wide> (count,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L current = L::load (energy + k);
        const L ratio = current / (L::broadcast (energyFloor) + L::load (energyBank + k));
        current.store (energyBank + k);
        ratio.store (energy + k);
    });
}

// advance = current times the conjugate of previous, the phase turned during one hop; previous
// then takes current. Real parts, then imaginary parts `imag` further on.
template <typename Wide>
void measurePhaseAdvanceOn (const float* current, float* previous, float* advance, int imag, int count) noexcept
{
    forEachBin<Wide> (count,
                      [&] (auto lane, int k)
                      {
        using L = decltype (lane);
        const L newRe = L::load (current + k), newIm = L::load (current + imag + k);
        const L oldRe = L::load (previous + k), oldIm = L::load (previous + imag + k);
        (oldRe * newRe + oldIm * newIm).store (advance + k);
        (oldRe * newIm - oldIm * newRe).store (advance + imag + k);
        newRe.store (previous + k);
        newIm.store (previous + imag + k);
    });
}
} // namespace VELMAR_LANE_SET

// The same on Float8 (EightLaneStages.cpp): call only where eightLanesAvailable().
void measureBinsOnEightLanes (const float* spectrumRe, const float* spectrumIm, float* phasorRe, float* phasorIm,
                              float* magnitudes, float* energy, int count) noexcept;
void takeEnergyRatiosOnEightLanes (float* energy, float* energyBank, int count) noexcept;
void measurePhaseAdvanceOnEightLanes (const float* current, float* previous, float* advance, int imag, int count) noexcept;
