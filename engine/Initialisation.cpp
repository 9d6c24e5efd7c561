/*
 * Builds an engine state for a sample rate and channel count. It checks the limits, works out the
 * transform sizes and rate scale, and creates both Hartley transforms. It then lays out every
 * buffer in one arena block, fills the tables and resets the state. setSizes must run first,
 * because the transforms, the buffer layout and the tables all read the sizes it stores. On any
 * failure `result` stays empty and a status code is returned.
 */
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
    // Rates from 192000 up use 4096 points and a 192000 reference. Rates from 88000 up use 4096
    // points and a 96000 reference. Rates above 48000 use 2048 points and a 64000 reference. 48000
    // itself stays at 1024.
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
    // At 44100 Hz, rateScale is about 1 and 1024 / 44100 * 1200 is about 27.86. That truncates to
    // 27, is made even as 26 and gains two to give 28, so numBassBins is 56.
    return { fftSize, rateScale, 2 * bassHalf };
}

namespace
{
void setSizes (EngineState& s, int sampleRate, int numChannels)
{
    const EngineSizes sizes = engineSizesFor (sampleRate);
    s.sampleRate = (float) sampleRate;
    s.numChannels = numChannels;
    s.fftSize = sizes.fftSize;
    s.numBins = sizes.fftSize / 2;
    // The bass transform is twice the main length, and its per-channel buffers below are sized
    // from 2 * n.
    s.bassFftSize = 2 * sizes.fftSize;
    s.overlap = 4.0f;
    // A hop of a quarter frame matches the overlap of 4 set above.
    s.hopSize = sizes.fftSize / 4;
    s.rateScale = sizes.rateScale;
    s.numBassBins = sizes.numBassBins;
    s.speed = s.pitchRatio = s.formantFactor = 1.0f;
    s.lastPitchSemitones = s.lastSpeedPercent = s.lastFormantSemitones = neverSetValue;
}

// Places every buffer in the arena, in an order that does not change between the arena's two passes.
void placeBuffers (EngineState& s, EngineArena& arena)
{
    // Per-channel buffers of both bands hold numChannels entries each. Magnitude and peak arrays
    // get their padding past the bin count.
    const int n = s.fftSize, h = s.numBins, b = s.numBassBins, ring = EngineState::ringSize;
    const int magnitudes = h + EngineState::magnitudePadding;

    arena.place (s.tagDataOutput, n);
    arena.place (s.fhtAnalysisWindow, n);
    arena.place (s.transThreshold, h);
    arena.place (s.bassCrossover, n);
    arena.place (s.formantCutoff, h);
    arena.place (s.formantScan, 8 * h);
    arena.place (s.formantReadBin, h + b);
    arena.place (s.formantReadFraction, h + b);
    arena.place (s.fhtOutputWindow, n);
    arena.place (s.fhtEnvTemp, h + 1);
    arena.place (s.fhtEnergyBank, h);
    arena.place (s.fhtLocks, h);
    arena.place (s.tagDataFeed, ring);
    arena.place (s.tagDataInput, 2 * n);
    arena.place (s.partStatistics, 3 * (h + b));
    arena.place (s.partFocusGain, h + b);
    arena.place (s.partGain, h);

    // One set of main-band buffers for each channel, following the shared ones.
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        arena.place (s.outputFeed[ch], ring);
        arena.place (s.inputFeed[ch], ring);
        arena.place (s.outBuff[ch], 2 * n);
        arena.place (s.inBuff[ch], 2 * n);
        arena.place (s.fhtMagn[ch], magnitudes);
        arena.place (s.fhtMagnForm[ch], magnitudes);
        arena.place (s.fhtFreq[ch], n);
        arena.place (s.fhtBuff1[ch], n + 1);
        arena.place (s.fhtBuff2[ch], n + 1);
        arena.place (s.fhtInputPhase[ch], n);
        arena.place (s.fhtOutputPhase[ch], n);
        arena.place (s.fhtPeaks[ch], h + EngineState::peakPadding);
        arena.place (s.fhtPeakOffsets[ch], n);
        arena.place (s.partWholeMagnitudes[ch], h);
    }

    arena.place (s.bassAnalysisWindow, 2 * n);
    arena.place (s.bassOutputWindow, 2 * n);
    arena.place (s.bassEnvTemp, n + 1);
    arena.place (s.bassEnergyBank, b);
    arena.place (s.bassLocks, b);

    // The bass per-channel buffers follow every main-band one. The order is fixed, so both arena
    // passes see the same sequence of sizes.
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        arena.place (s.bassMagn[ch], b + EngineState::magnitudePadding);
        arena.place (s.bassMagnForm[ch], b);
        arena.place (s.bassFreq[ch], 2 * b);
        arena.place (s.bassBuff1[ch], 2 * n);
        arena.place (s.bassBuff2[ch], 2 * n);
        arena.place (s.bassBuff3[ch], 2 * n);
        arena.place (s.bassSpectrum[ch], 2 * n);
        arena.place (s.bassInputPhase[ch], 2 * b);
        arena.place (s.bassOutputPhase[ch], 2 * b);
        arena.place (s.bassPeaks[ch], b + EngineState::peakPadding);
        arena.place (s.bassPeakOffsets[ch], 2 * b);
    }
}

// The first placing counts the bytes; the second, in the block taken for them, hands them out.
bool allocateBuffers (EngineState& s)
{
    placeBuffers (s, s.arena);
    // If the block cannot be taken, the second placing never runs and the caller reports out of
    // memory.
    if (! s.arena.takeBlock())
        return false;
    placeBuffers (s, s.arena);
    return true;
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
    // Cleared first, so that every early return leaves the caller with no state.
    result.reset();

    if (sampleRate < VelmarLimits::lowestSampleRate || sampleRate > VelmarLimits::highestSampleRate)
        return VelmarStatus::incompatibleSampleRate;
    if (numChannels < 1 || numChannels > VelmarLimits::maxChannels)
        return VelmarStatus::incorrectChannelCount;

    std::unique_ptr<EngineState> s (new (std::nothrow) EngineState());
    if (s == nullptr)
        return VelmarStatus::outOfMemory;

    setSizes (*s, sampleRate, numChannels);

    // The short-circuit stops at the first failure. The partly built state is then freed when `s`
    // goes out of scope.
    if (! s->mainTransform.create (s->fftSize) || ! s->bassTransform.create (s->bassFftSize) || ! allocateBuffers (*s))
        return VelmarStatus::outOfMemory;

    // Tables are filled only once every buffer has its place in the block.
    fillTables (*s);
    resetEngineState (*s);
    // Only a fully built and reset state reaches the caller.
    result = std::move (s);
    return VelmarStatus::ok;
}
