#include "Initialisation.h"

#include "Parameters.h"
#include "Scheduler.h"
#include "Stages.h"
#include "Velmar.h"
#include "Windows.h"

#include <new>
#include <utility>

EngineSizes engineSizesFor (int sampleRate)
{
    // The reciprocal of the reference rate is a float constant, so rateScale rounds the
    // same way on every platform.
    int fftSize = 1024;
    float reciprocalOfReference = 2.2675737e-5f; // 1 / 44100
    if (sampleRate >= 192000)
    {
        fftSize = 4096;
        reciprocalOfReference = 5.2083333e-6f; // 1 / 192000
    }
    else if (sampleRate >= 88000)
    {
        fftSize = 4096;
        reciprocalOfReference = 1.0416667e-5f; // 1 / 96000
    }
    else if (sampleRate > 48000)
    {
        fftSize = 2048;
        reciprocalOfReference = 1.5625e-5f; // 1 / 64000
    }

    const float rate = (float) sampleRate;
    const float rateScale = rate * reciprocalOfReference;

    // Twice the main-band bin count of 1200 Hz at the reference rate, made even, plus two.
    const int bassHalf = ((int) (rateScale * 1200.0f * ((float) fftSize / rate)) & ~1) + 2;
    return { fftSize, rateScale, 2 * bassHalf };
}

namespace
{
template <typename Element>
bool allocate (std::unique_ptr<Element[]>& buffer, int count)
{
    buffer.reset (new (std::nothrow) Element[(size_t) count]());
    return buffer != nullptr;
}

void setSizes (EngineState& s, int sampleRate, int numChannels)
{
    const EngineSizes sizes = engineSizesFor (sampleRate);
    s.sampleRate = (float) sampleRate;
    s.numChannels = numChannels;
    s.fftSize = sizes.fftSize;
    s.numBins = sizes.fftSize / 2;
    s.bassFftSize = 2 * sizes.fftSize;
    s.overlap = 4.0f;
    s.hopSize = sizes.fftSize / 4;
    s.rateScale = sizes.rateScale;
    s.numBassBins = sizes.numBassBins;
    s.speed = s.pitchRatio = s.formantFactor = 1.0f;
    s.lastPitchSemitones = s.lastSpeedPercent = s.lastFormantSemitones = neverSetValue;
}

// Allocates in a fixed order and stops at the first failure; whatever was allocated is
// released with the state.
bool allocateBuffers (EngineState& s)
{
    const int n = s.fftSize, h = s.numBins, b = s.numBassBins, ring = EngineState::ringSize;

    bool ok = allocate (s.tagDataOutput, n) && allocate (s.fhtAnalysisWindow, n) && allocate (s.transThreshold, h)
              && allocate (s.bassCrossover, n) && allocate (s.formantCutoff, h) && allocate (s.formantScan, 8 * h)
              && allocate (s.formantReadBin, h + b) && allocate (s.formantReadFraction, h + b)
              && allocate (s.fhtOutputWindow, n) && allocate (s.fhtEnvTemp, h + 1) && allocate (s.fhtEnergyBank, h)
              && allocate (s.fhtLocks, h) && allocate (s.tagDataFeed, ring) && allocate (s.tagDataInput, 2 * n)
              && allocate (s.partStatistics, 3 * (h + b)) && allocate (s.partFocusGain, h + b)
              && allocate (s.partGain, h);

    for (int ch = 0; ok && ch < s.numChannels; ++ch)
        ok = allocate (s.outputFeed[ch], ring) && allocate (s.inputFeed[ch], ring) && allocate (s.outBuff[ch], 2 * n)
             && allocate (s.inBuff[ch], 2 * n) && allocate (s.fhtMagn[ch], h + EngineState::magnitudePadding)
             && allocate (s.fhtMagnForm[ch], h + EngineState::magnitudePadding) && allocate (s.fhtFreq[ch], n)
             && allocate (s.fhtBuff1[ch], n + 1) && allocate (s.fhtBuff2[ch], n + 1) && allocate (s.fhtInputPhase[ch], n)
             && allocate (s.fhtOutputPhase[ch], n) && allocate (s.fhtPeaks[ch], h + EngineState::peakPadding)
             && allocate (s.fhtPeakOffsets[ch], n) && allocate (s.partWholeMagnitudes[ch], h);

    ok = ok && allocate (s.bassAnalysisWindow, 2 * n) && allocate (s.bassOutputWindow, 2 * n)
         && allocate (s.bassEnvTemp, n + 1) && allocate (s.bassEnergyBank, b) && allocate (s.bassLocks, b);

    for (int ch = 0; ok && ch < s.numChannels; ++ch)
        ok = allocate (s.bassMagn[ch], b + EngineState::magnitudePadding) && allocate (s.bassMagnForm[ch], b)
             && allocate (s.bassFreq[ch], 2 * b) && allocate (s.bassBuff1[ch], 2 * n)
             && allocate (s.bassBuff2[ch], 2 * n) && allocate (s.bassBuff3[ch], 2 * n)
             && allocate (s.bassSpectrum[ch], 2 * n) && allocate (s.bassInputPhase[ch], 2 * b)
             && allocate (s.bassOutputPhase[ch], 2 * b) && allocate (s.bassPeaks[ch], b + EngineState::peakPadding)
             && allocate (s.bassPeakOffsets[ch], 2 * b);

    return ok;
}

void fillTables (EngineState& s)
{
    fillBassCrossover (s);
    fillWindows (s);
    fillFormantCutoff (s);
    s.synthesisScale = synthesisScaleFor (s.fftSize, s.overlap);
    fillOnsetThresholds (s);
    normaliseBassOutputWindow (s);
}
} // namespace

int buildEngineState (int sampleRate, int numChannels, std::unique_ptr<EngineState>& result)
{
    result.reset();

    if (sampleRate < VelmarLimits::lowestSampleRate || sampleRate > VelmarLimits::highestSampleRate)
        return VelmarStatus::incompatibleSampleRate;
    if (numChannels < 1 || numChannels > VelmarLimits::maxChannels)
        return VelmarStatus::incorrectChannelCount;

    std::unique_ptr<EngineState> s (new (std::nothrow) EngineState());
    if (s == nullptr)
        return VelmarStatus::outOfMemory;

    setSizes (*s, sampleRate, numChannels);

    if (! s->mainTransform.create (s->fftSize) || ! s->bassTransform.create (s->bassFftSize) || ! allocateBuffers (*s))
        return VelmarStatus::outOfMemory;

    fillTables (*s);
    resetEngineState (*s);
    result = std::move (s);
    return VelmarStatus::ok;
}
