#include "BandStages.h"

#include <algorithm>

// Each partial of the input spans a few bins around a spectral peak, and those bins only add
// up to the partial's level while their phases keep the offsets the analysis measured. Bins
// that run their phases on alone drift apart wherever they were restarted at different times
// (an onset seen by some bins of a peak and not by others, or a frame that several output hops
// repeat) and then partly cancel for as long as the note lasts. So only a peak's own bin runs
// its phase on; every other bin of its region takes the peak's output phase turned by the
// offset between the two bins in the current analysis.

void findPeakRegions (const float* magnitudes, uint16_t* peakOf, int count) noexcept
{
    // Regions run from one trough to the next: climb to the peak, then descend to the trough
    // (a flat stretch belongs to the peak it follows). Every bin is visited twice at most.
    int start = 0;
    while (start < count)
    {
        int peak = start;
        while (peak + 1 < count && magnitudes[peak + 1] > magnitudes[peak])
            ++peak;
        int trough = peak;
        while (trough + 1 < count && magnitudes[trough + 1] <= magnitudes[trough])
            ++trough;
        std::fill (peakOf + start, peakOf + trough + 1, (uint16_t) peak);
        start = trough + 1;
    }
}

void lockBinsToPeaks (const BandLayout& band, int channel, int limit, bool onsetsCount) noexcept
{
    const int imag = band.phasorImag;
    const uint16_t* peakOf = (*band.peaks)[channel].get();
    const uint8_t* counters = band.onsetCounters;
    const float* advance = (*band.phaseAdvance)[channel].get();
    const float* analysed = (*band.inputPhase)[channel].get();
    float* phase = (*band.outputPhase)[channel].get();

    // Peaks first, including the one whose region reaches across the limit: each restarts from
    // its analysed phase at a fresh onset and otherwise turns by its measured advance.
    const int reach = std::max (limit, peakOf[limit - 1] + 1);
    for (int k = 0; k < reach; ++k)
    {
        if (peakOf[k] != k)
            continue;
        if (onsetsCount && counters[k] == 0)
        {
            phase[k] = analysed[k];
            phase[imag + k] = analysed[imag + k];
        }
        else
        {
            const float oRe = phase[k], oIm = phase[imag + k];
            const float fRe = advance[k], fIm = advance[imag + k];
            phase[k] = oRe * fRe - oIm * fIm;
            phase[imag + k] = oRe * fIm + oIm * fRe;
        }
    }

    for (int k = 0; k < limit; ++k)
    {
        const int p = peakOf[k];
        if (p == k)
            continue;
        // The bin's analysed phasor times the conjugate of its peak's: their offset.
        const float aRe = analysed[k], aIm = analysed[imag + k];
        const float pRe = analysed[p], pIm = analysed[imag + p];
        const float offsetRe = aRe * pRe + aIm * pIm;
        const float offsetIm = aIm * pRe - aRe * pIm;
        const float oRe = phase[p], oIm = phase[imag + p];
        phase[k] = oRe * offsetRe - oIm * offsetIm;
        phase[imag + k] = oRe * offsetIm + oIm * offsetRe;
    }
}
