#include "BandStages.h"
#include "BinLanes.h"

#include <algorithm>

namespace
{
// Keeps silent bins finite: their magnitude is sqrt (1e-30) and their phasor (0, 0).
constexpr float magnitudeFloor = 1e-30f;
// Keeps the energy ratio finite after a silent step.
constexpr float energyFloor = 1e-30f;

// Magnitudes and unit phasors of one channel; adds the bins' energy into `energy`.
// The phasor uses an exact reciprocal: the running output phasors multiply these every
// hop, and a coarse estimate would let their length drift between renormalisations.
void measureBins (const float* spectrumRe, const float* spectrumIm, float* phasorRe, float* phasorIm, float* magnitudes,
                  float* energy, int count) noexcept
{
    forEachBin (count,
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
void takeEnergyRatios (float* energy, float* energyBank, int count) noexcept
{
    forEachBin (count,
                [&] (auto lane, int k)
                {
        using L = decltype (lane);
        const L current = L::load (energy + k);
        const L ratio = current / (L::broadcast (energyFloor) + L::load (energyBank + k));
        current.store (energyBank + k);
        ratio.store (energy + k);
    });
}
}

void analyseBand (EngineState& s, const BandLayout& band) noexcept
{
    const int numBins = band.numBins;

    // Only the band's bins are read below: a bit-reversed frame is transformed just for them
    // (the bass band keeps B of its 2N / 2 bins).
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        if (s.analysisFramesBitReversed)
            band.transform->forwardOfBitReversed ((*band.frame)[ch].get(), numBins);
        else
            band.transform->forward ((*band.frame)[ch].get());
    }
    s.forwardTransformCount += s.numChannels;

    std::fill (band.energy, band.energy + numBins, 0.0f);

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        const float* spectrum = (*band.frame)[ch].get();
        float* phasors = (*band.phasors)[ch].get();
        measureBins (spectrum, spectrum + band.spectrumImag, phasors, phasors + band.phasorImag,
                     (*band.magnitudes)[ch].get(), band.energy, numBins);
    }

    // The peaks are those of what the part keeps, so that its partials lead their bins. The
    // onsets are counted on the whole input's energy above.
    maskPart (s, band);
    for (int ch = 0; ch < s.numChannels; ++ch)
        findPeakRegions ((*band.magnitudes)[ch].get(), (*band.peaks)[ch].get(), numBins);

    takeEnergyRatios (band.energy, band.energyBank, numBins);
    countOnsets (s, band);
}

void advanceBandPhases (EngineState& s, const BandLayout& band) noexcept
{
    const int numBins = band.numBins;
    const int imag = band.phasorImag;

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        const float* current = (*band.phasors)[ch].get();
        float* previous = (*band.inputPhase)[ch].get();
        float* advance = (*band.phaseAdvance)[ch].get();

        forEachBin (numBins,
                    [&] (auto lane, int k)
                    {
            using L = decltype (lane);
            const L newRe = L::load (current + k), newIm = L::load (current + imag + k);
            const L oldRe = L::load (previous + k), oldIm = L::load (previous + imag + k);
            // new times the conjugate of old: the phase turned during one hop.
            const L changeRe = oldRe * newRe + oldIm * newIm;
            const L changeIm = oldRe * newIm - oldIm * newRe;
            changeRe.store (advance + k);
            changeIm.store (advance + imag + k);
            newRe.store (previous + k);
            newIm.store (previous + imag + k);
        });
        measurePeakOffsets (previous, imag, (*band.peaks)[ch].get(), (*band.peakOffsets)[ch].get(), numBins);
    }
}

void analyseMainBand (EngineState& s)
{
    analyseBand (s, mainBandLayout (s));
}

void advanceMainPhases (EngineState& s)
{
    advanceBandPhases (s, mainBandLayout (s));
}
