#include "Scheduler.h"

#include "FlushToZero.h"
#include "InputFeed.h"
#include "OutputFeed.h"
#include "Stages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
template <typename Element>
void zero (std::unique_ptr<Element[]>& buffer, int count)
{
    std::memset (buffer.get(), 0, sizeof (Element) * (size_t) count);
}

void fillTags (SampleTag* tags, int count, SampleTag tag) { std::fill (tags, tags + count, tag); }

int analysisRingMask (const EngineState& s) { return 2 * s.fftSize - 1; }

// Calls run (ringIndex, offset, length) for the contiguous runs (one, or two across the
// wrap) that make up `count` elements of a ring from `start`, so their loops need no mask.
template <typename Run>
void forEachRingRun (int ringSize, int start, int count, Run&& run)
{
    const int first = std::min (count, ringSize - start);
    run (start, 0, first);
    if (first < count)
        run (0, first, count - first);
}

// frame[k] = window[k] times the ring's k-th sample from `start`.
void windowFromRing (const float* ring, int ringSize, int start, const float* window, float* frame, int count)
{
    forEachRingRun (ringSize, start, count, [&] (int from, int offset, int length)
    {
        for (int k = 0; k < length; ++k)
            frame[offset + k] = ring[from + k] * window[offset + k];
    });
}

// Input advanced per stretched sample over the hop of tags starting at `offset`:
// speed / pitch summed in double precision, each quotient taken in `Quotient` precision.
template <typename Quotient>
double hopRatioSum (const EngineState& s, int offset)
{
    double sum = 0.0;
    for (int k = 0; k < s.hopSize; ++k)
    {
        const SampleTag& tag = s.tagDataOutput[offset + k];
        sum += (Quotient) tag.speed / (Quotient) tag.pitch;
    }
    return sum;
}

void analyseOneStep (EngineState& s)
{
    analyseMainBand (s);
    analyseBassBand (s);
    advanceMainPhases (s);
    advanceBassPhases (s);
}

void consumeHop (EngineState& s)
{
    s.inputAvailable -= s.hopSize;
    s.analysisWrite = (s.analysisWrite + s.hopSize) & analysisRingMask (s);
    s.inputRead = (s.inputRead + s.hopSize) & EngineState::ringMask;
}

// Analyses as many frames as the stretch accumulator owes (at least one), synthesising
// the onset bins of every frame but the last on the way. Returns the mode in which the
// last frame is to be synthesised.
SynthesisMode analyseGroup (EngineState& s)
{
    const double hop = s.hopSize;
    int framesBeforeLast = 0;
    do
    {
        if (s.inputAvailable < s.hopSize)
            break;
        renormalisePhasors (s);
        s.stretchAccumulator -= hop;
        if (framesBeforeLast > 0)
            loadAnalysisFrames (s);
        analyseOneStep (s);
        if (s.primeCountdown != 0)
            s.primeCountdown -= s.hopSize;
        if (s.stretchAccumulator >= hop)
        {
            ++framesBeforeLast;
            synthesise (s, framesBeforeLast == 1 ? SynthesisMode::leading : SynthesisMode::skipped, false);
        }
        consumeHop (s);
    } while (s.stretchAccumulator >= hop);

    return framesBeforeLast > 0 ? SynthesisMode::closing : SynthesisMode::single;
}
} // namespace

void resetEngineState (EngineState& s)
{
    s.analysisWrite = s.inputAvailable = s.inputWrite = s.inputRead = 0;
    s.outputAvailable = s.outputWrite = s.outputRead = 0;
    s.frozen = false;

    const int n = s.fftSize, h = s.numBins, b = s.numBassBins;
    zero (s.fhtEnergyBank, h);
    zero (s.fhtLocks, h);
    zero (s.bassEnergyBank, b);
    zero (s.bassLocks, b);
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        zero (s.inBuff[ch], 2 * n);
        zero (s.outBuff[ch], 2 * n);
        zero (s.fhtInputPhase[ch], n);
        zero (s.fhtOutputPhase[ch], n);
        zero (s.bassInputPhase[ch], 2 * b);
        zero (s.bassOutputPhase[ch], 2 * b);
        zero (s.inputFeed[ch], EngineState::ringSize);
    }

    const SampleTag primingTag { s.speed, s.pitchRatio, 0 };
    fillTags (s.tagDataOutput.get(), n, primingTag);
    fillTags (s.tagDataInput.get(), 2 * n, primingTag);
    fillTags (s.tagDataFeed.get(), EngineState::ringSize, primingTag);

    s.primeCountdown = 2 * n;
    s.currentPitch = s.pitchRatio;
    s.outputPosition = 0.0;
    s.stretchAccumulator = 0.0;
}

void loadAnalysisFrames (EngineState& s)
{
    if (s.inputAvailable < s.hopSize)
        return;

    const int analysisRing = 2 * s.fftSize;
    const int mask = analysisRingMask (s);
    s.headSpeed = s.tagDataFeed[s.inputRead].speed;

    forEachRingRun (EngineState::ringSize, s.inputRead, s.hopSize, [&] (int from, int offset, int length)
    {
        forEachRingRun (analysisRing, (s.analysisWrite + offset) & mask, length, [&] (int to, int within, int run)
        {
            for (int ch = 0; ch < s.numChannels; ++ch)
                std::copy_n (s.inputFeed[ch].get() + from + within, run, s.inBuff[ch].get() + to);
            std::copy_n (s.tagDataFeed.get() + from + within, run, s.tagDataInput.get() + to);
        });
    });

    // The oldest position once the new hop is counted in.
    const int oldest = (s.analysisWrite + s.hopSize) & mask;
    forEachRingRun (analysisRing, oldest, s.fftSize, [&] (int from, int offset, int length)
    {
        std::copy_n (s.tagDataInput.get() + from, length, s.tagDataOutput.get() + offset);
    });

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        const float* ring = s.inBuff[ch].get();
        windowFromRing (ring, analysisRing, oldest, s.fhtAnalysisWindow.get(), s.fhtBuff1[ch].get(), s.fftSize);
        windowFromRing (ring, analysisRing, oldest, s.bassAnalysisWindow.get(), s.bassBuff1[ch].get(), s.bassFftSize);
    }
}

int framesNeeded (const EngineState& s)
{
    if (s.frozen)
        return 0;
    if (s.primeCountdown == 2 * s.fftSize)
        return 2 * s.fftSize;

    const double hop = s.hopSize;
    const double firstHopSum = hopRatioSum<float> (s, 0);

    // With a speed so small that its quotient vanishes, the rounds below would never reach
    // a hop; any tiny positive ratio ends up asking for exactly one hop.
    if (! (firstHopSum > 0.0))
        return s.hopSize;

    double owed = s.stretchAccumulator;

    // The first rounds only add firstHopSum until a hop is owed; at a tiny speed / pitch
    // ratio that would take billions of rounds, so skip to the last one before the crossing.
    if (owed < hop)
        owed += std::max (0.0, std::ceil ((hop - owed) / firstHopSum) - 1.0) * firstHopSum;

    int result = 0;
    do
    {
        owed += firstHopSum;
        while (owed >= hop)
        {
            owed -= hop;
            result += s.hopSize;
            // An estimate for groups: after the first frame, add the mean ratio of the next hop.
            if (owed >= hop && result <= s.hopSize)
                owed += hopRatioSum<float> (s, result) / hop;
        }
    } while (result == 0);

    return result;
}

// Real-time: must not allocate or lock.
int processFrames (EngineState& s)
{
    enableFlushToZero();
    s.headSpeed = s.tagDataOutput[0].speed;

    if (s.frozen)
    {
        // The held spectrum keeps sounding; no input is consumed.
        if (outputHasRoomForHop (s))
        {
            synthesise (s, SynthesisMode::single, true);
            renormalisePhasors (s);
            writeOutput (s);
            s.outputPosition -= s.hopSize;
        }
        return s.outputAvailable;
    }

    int needed = framesNeeded (s);
    if (s.inputAvailable < needed)
        return s.outputAvailable;

    // The room check keeps a caller that does not pull (or a tiny speed that repeats one
    // analysis for many hops) from overrunning the output ring; unread input simply waits.
    while (s.inputAvailable >= s.hopSize && outputHasRoomForHop (s))
    {
        loadAnalysisFrames (s);
        s.stretchAccumulator += hopRatioSum<double> (s, 0);

        // Below a hop owed, the last analysed spectrum is synthesised again (time-stretch).
        const SynthesisMode mode = s.stretchAccumulator < s.hopSize ? SynthesisMode::single
                                                                    : analyseGroup (s);
        synthesise (s, mode, false);
        writeOutput (s);
        s.outputPosition -= s.hopSize;

        needed = framesNeeded (s);
        if (s.inputAvailable < needed)
            break;
    }
    return s.outputAvailable;
}

// Real-time: must not allocate or lock.
int flushFrames (EngineState& s)
{
    // A frozen instance consumes no input, so draining it could never finish.
    if (s.frozen)
        return s.outputAvailable;

    enableFlushToZero();
    processFrames (s);

    if (s.inputAvailable < s.hopSize)
        pushSilence (s, s.hopSize - s.inputAvailable);

    const int target = s.inputAvailable;
    do
    {
        if (! pushSilence (s, 2 * s.fftSize))
            break;
        const int before = s.inputAvailable;
        processFrames (s);
        // Nothing consumed means the output ring is full: the rest drains on a later
        // flush, once the caller has pulled.
        if (s.inputAvailable == before)
            break;
    } while (s.inputAvailable > target);

    return s.outputAvailable;
}
