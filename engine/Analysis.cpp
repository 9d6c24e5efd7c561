/*
 * Runs one analysis step for a band and, as a separate later call, measures how far each bin's
 * phase turned since the last step. analyseBand forward-transforms every channel's frame, sums the
 * per-bin energy over channels while writing magnitudes and unit phasors, masks the part, marks
 * peak regions, turns the energy into a ratio against the previous step and counts onsets.
 * advanceBandPhases reads the phasors and peaks that analyseBand wrote, so it must follow it. The
 * local wrappers take the eight-lane code when eightLanesAvailable() and the Float4 templates
 * otherwise.
 */
#include "AnalysisLanes.h"
#include "BandStages.h"
#include "BinLanes.h"
#include "EightLanes.h"

#include <algorithm>

namespace
{
void measureBins (const float* spectrumRe, const float* spectrumIm, float* phasorRe, float* phasorIm, float* magnitudes,
                  float* energy, int count) noexcept
{
    if (eightLanesAvailable())
        measureBinsOnEightLanes (spectrumRe, spectrumIm, phasorRe, phasorIm, magnitudes, energy, count);
    else
        measureBinsOn<Float4> (spectrumRe, spectrumIm, phasorRe, phasorIm, magnitudes, energy, count);
}

void takeEnergyRatios (float* energy, float* energyBank, int count) noexcept
{
    if (eightLanesAvailable())
        takeEnergyRatiosOnEightLanes (energy, energyBank, count);
    else
        takeEnergyRatiosOn<Float4> (energy, energyBank, count);
}

void measurePhaseAdvance (const float* current, float* previous, float* advance, int imag, int count) noexcept
{
    if (eightLanesAvailable())
        measurePhaseAdvanceOnEightLanes (current, previous, advance, imag, count);
    else
        measurePhaseAdvanceOn<Float4> (current, previous, advance, imag, count);
}
} // namespace

void analyseBand (EngineState& s, const BandLayout& band) noexcept
{
    const int numBins = band.numBins;

    // Only the band's bins are read below: a bit-reversed frame is transformed just for them
    // (the bass band keeps B of its 2N / 2 bins).
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        // Given numBins, the bit-reversed transform produces only the bins read below.
        if (s.analysisFramesBitReversed)
            band.transform->forwardOfBitReversed ((*band.frame)[ch].get(), numBins);
        else
            band.transform->forward ((*band.frame)[ch].get());
    }
    s.forwardTransformCount += s.numChannels;

    // measureBins adds each channel's energy into this buffer, so without the reset the last
    // step's ratio would be summed in.
    std::fill (band.energy, band.energy + numBins, 0.0f);

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        const float* spectrum = (*band.frame)[ch].get();
        float* phasors = (*band.phasors)[ch].get();
        // For the main band, phasors and frame are both fhtBuff1 with equal offsets; each lane
        // loads re and im before storing, so every bin is read before its phasor overwrites it.
        measureBins (spectrum, spectrum + band.spectrumImag, phasors, phasors + band.phasorImag,
                     (*band.magnitudes)[ch].get(), band.energy, numBins);
    }

    // The peaks are those of what the part keeps, so that its partials lead their bins. The
    // onsets are counted on the whole input's energy above.
    maskPart (s, band);
    for (int ch = 0; ch < s.numChannels; ++ch)
        findPeakRegions ((*band.magnitudes)[ch].get(), (*band.peaks)[ch].get(), numBins);

    // The ratio uses the sum over all channels, and energyBank keeps that sum for the next call.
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

        measurePhaseAdvance (current, previous, advance, imag, numBins);
        // Runs after measurePhaseAdvance, since previous then holds this step's phasors, whose
        // offsets from their peaks are taken here.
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
