/*
 * Builds the BandLayout of the main and the bass band from EngineState, one brace-initialised
 * value per field in the struct's declared order, so a field added or moved there must be matched
 * in both lists. Both bands share partStatistics and partFocusGain: the bass band's part starts
 * numBins in, with stride numBins + numBassBins.
 */
#include "BandLayout.h"

// binHz is sampleRate / fftSize: at 44100 Hz and 4096, about 10.77 Hz.
BandLayout mainBandLayout (EngineState& s) noexcept
{
    // The main band's phasors overwrite its spectrum in place in fhtBuff1.
    return { &s.mainTransform,
             s.numBins,
             s.numBins,
             s.numBins,
             0,
             &s.fhtBuff1,
             &s.fhtBuff1,
             &s.fhtMagn,
             &s.fhtMagnForm,
             &s.fhtFreq,
             &s.fhtInputPhase,
             &s.fhtOutputPhase,
             &s.fhtBuff2,
             &s.fhtPeaks,
             &s.fhtPeakOffsets,
             s.numBins,
             s.fhtEnvTemp.get(),
             s.fhtEnergyBank.get(),
             s.fhtLocks.get(),
             s.sampleRate / (float) s.fftSize,
             s.partStatistics.get(),
             s.numBins + s.numBassBins,
             s.partFocusGain.get() };
}

// spectrumImag is fftSize, where the 2N transform's imaginary half starts. Shift 1 makes bass bins
// 6 and 7 share main threshold 3.
BandLayout bassBandLayout (EngineState& s) noexcept
{
    // Only the lowest B bins of the 2N transform are kept; their phasors go to bassBuff2.
    return { &s.bassTransform,
             s.numBassBins,
             s.fftSize,
             s.numBassBins,
             1,
             &s.bassBuff1,
             &s.bassBuff2,
             &s.bassMagn,
             &s.bassMagnForm,
             &s.bassFreq,
             &s.bassInputPhase,
             &s.bassOutputPhase,
             &s.bassSpectrum,
             &s.bassPeaks,
             &s.bassPeakOffsets,
             s.fftSize,
             s.bassEnvTemp.get(),
             s.bassEnergyBank.get(),
             s.bassLocks.get(),
             s.sampleRate / (float) s.bassFftSize,
             s.partStatistics.get() + s.numBins,
             s.numBins + s.numBassBins,
             s.partFocusGain.get() + s.numBins };
}
