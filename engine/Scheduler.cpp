#include "Scheduler.h"

#include "Attacks.h"
#include "BinLanes.h"
#include "FlushToZero.h"
#include "InputFeed.h"
#include "OutputFeed.h"
#include "Stages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Output hops one process call runs at most. Each hop is one synthesis step (plus the
// analyses its input owes), so a call costs a bounded time whatever the speed: at a speed
// / pitch ratio r a pushed hop needs 1 / r output hops, and the caller's ranges (speed 25 %
// at pitch +24 semitones, r = 1/16) stay within one call per pushed hop. Input left over
// is reported through framesNeeded (0) and runs on the next call.
constexpr int maxHopsPerProcess = 16;
// A flush runs at most this many output hops. While real frames remain, every hop writes
// at least hopSize / 4 of them (pitch 4 at most), so one call yields at least 16384 frames,
// a whole block of any caller that splits its blocks there; the next flush goes on. At
// speed / pitch ratios down to 1/8 a whole tail drains in one call.
constexpr int maxHopsPerFlush = 256;

template <typename Element>
void zero (const ArenaBuffer<Element>& buffer, int count)
{
    std::memset (buffer.get(), 0, sizeof (Element) * (size_t) count);
}

void fillTags (SampleTag* tags, int count, SampleTag tag)
{
    std::fill (tags, tags + count, tag);
}

int analysisRingMask (const EngineState& s)
{
    return 2 * s.fftSize - 1;
}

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
    forEachRingRun (ringSize, start, count,
                    [&] (int from, int offset, int length)
                    {
        for (int k = 0; k < length; ++k)
            frame[offset + k] = ring[from + k] * window[offset + k];
    });
}

// The same products stored in the transform's bit-reversed order (frame[order[k]]), taken
// as `Parts` runs of one hop each, hop-aligned in the ring and so never across its wrap.
// Sample k = p * hop + j of run p goes to order[j] + order[p * hop]: the low bits of the
// place come from the run, the high bits from j. So four samples of four runs, once
// transposed, are four groups of contiguous places, written four floats at a time.
template <int Parts>
void windowFromRingBitReversed (const float* ring, int ringMask, int start, const float* window, float* frame, int hop,
                                const uint16_t* order)
{
    static_assert (Parts % 4 == 0, "places are written in groups of four");
    // The run and window part whose samples land at each place of a group.
    const float* runAtPlace[Parts];
    const float* windowAtPlace[Parts];
    for (int p = 0; p < Parts; ++p)
    {
        runAtPlace[order[p * hop]] = ring + ((start + p * hop) & ringMask);
        windowAtPlace[order[p * hop]] = window + p * hop;
    }
    for (int j = 0; j < hop; j += 4)
    {
        for (int group = 0; group < Parts; group += 4)
        {
            Float4 rows[4];
            for (int q = 0; q < 4; ++q)
                rows[q] = Float4::load (runAtPlace[group + q] + j) * Float4::load (windowAtPlace[group + q] + j);
            transposeLanes (rows);
            for (int u = 0; u < 4; ++u)
                rows[u].store (frame + order[j + u] + group);
        }
    }
}

// Input advanced per stretched sample over `count` tags: speed / pitch summed in double
// precision, each quotient taken in `Quotient` precision.
template <typename Quotient>
double ratioSum (const SampleTag* tags, int count)
{
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += (Quotient) tags[k].speed / (Quotient) tags[k].pitch;
    return sum;
}

void analyseOneStep (EngineState& s)
{
    // Frames are windowed only for the steps that analyse them: a hop that repeats the
    // last analysis (time-stretch) loads its input but never reads these frames.
    windowAnalysisFrames (s, true);
    ++s.analysisCount;
    preparePartMask (s);
    analyseMainBand (s);
    analyseBassBand (s);
    joinCrossoverOnsets (s);
    s.analysisFramesBitReversed = false;
    advanceMainPhases (s);
    advanceBassPhases (s);
    s.onsetsFresh = true;
}

void consumeHop (EngineState& s)
{
    s.inputAvailable -= s.hopSize;
    s.loadedInputRead = -1;
    s.analysisWrite = (s.analysisWrite + s.hopSize) & analysisRingMask (s);
    s.inputRead = (s.inputRead + s.hopSize) & EngineState::ringMask;
}

// Analyses the loaded hop and consumes it.
void analyseOneHop (EngineState& s)
{
    renormalisePhasors (s);
    s.stretchAccumulator -= s.hopSize;
    rememberNewestHop (s);
    analyseOneStep (s);
    if (s.primeCountdown != 0)
        s.primeCountdown -= s.hopSize;
    consumeHop (s);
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
        if (framesBeforeLast > 0)
            loadAnalysisFrames (s);
        analyseOneHop (s);
        if (s.stretchAccumulator >= hop)
        {
            ++framesBeforeLast;
            synthesise (s, framesBeforeLast == 1 ? SynthesisMode::leading : SynthesisMode::skipped, false);
        }
    } while (s.stretchAccumulator >= hop);

    return framesBeforeLast > 0 ? SynthesisMode::closing : SynthesisMode::single;
}

// When the loaded hop is due for analysis while the input is being slowed down, and a sharp
// attack begins in it, starts holding the frame before it (or, with nothing to wait for,
// taking the frames in step at once).
void planForAttack (EngineState& s)
{
    // The stretch in force at the writer, which the hold and the steps are counted in (the
    // priming passes at 1, so nothing is held while it is written).
    const float ratio = (float) (loadedHopRatios (s, 0).ofFloatQuotients / s.hopSize);
    // Flush padding is never an attack, though the cut from the last frame into it may look
    // like one: held and stepped there, the stretch would owe hops that no real frame gets.
    if (! (ratio < 1.0f) || s.tagDataFeed[s.inputRead].real == 0)
        return;
    const int offset = findAttack (s);
    if (offset < 0)
        return;
    s.attackHoldHops = attackHoldHops (s, offset, ratio);
    if (s.attackHoldHops == 0)
        s.attackLockstepHops = attackLockstepHops (s);
}

// Runs the analyses that the next output hop owes and returns the mode of its synthesis: the
// last spectrum again (time-stretch, or while an attack is held back), one analysis (while an
// attack passes), or a group of them.
SynthesisMode analyseForHop (EngineState& s)
{
    const bool due = s.stretchAccumulator >= s.hopSize;
    if (due && s.attackHoldHops == 0 && s.attackLockstepHops == 0)
        planForAttack (s);

    if (s.attackHoldHops > 0)
    {
        if (--s.attackHoldHops == 0)
            s.attackLockstepHops = attackLockstepHops (s);
        return SynthesisMode::single;
    }
    if (s.attackLockstepHops > 0)
    {
        --s.attackLockstepHops;
        analyseOneHop (s);
        return SynthesisMode::single;
    }
    return due ? analyseGroup (s) : SynthesisMode::single;
}
} // namespace

void resetEngineState (EngineState& s)
{
    s.analysisWrite = s.inputAvailable = s.inputWrite = s.inputRead = 0;
    s.outputAvailable = s.outputWrite = s.outputRead = 0;
    s.frozen = false;

    // Everything a run leaves behind goes, not only what the next run reads first: a
    // repeated (time-stretched) synthesis before the first analysis reads the magnitudes
    // and phase advances, and the renormalisation counter decides when phasors are
    // rounded. After a reset the instance is bit for bit the one that creation made, so
    // two renders at the same settings give the same output.
    const int n = s.fftSize, h = s.numBins, b = s.numBassBins;
    zero (s.fhtEnergyBank, h);
    zero (s.fhtLocks, h);
    zero (s.fhtEnvTemp, h + 1);
    zero (s.bassEnergyBank, b);
    zero (s.bassLocks, b);
    zero (s.bassEnvTemp, n + 1);
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        zero (s.inBuff[ch], 2 * n);
        zero (s.outBuff[ch], 2 * n);
        zero (s.fhtMagn[ch], h + EngineState::magnitudePadding);
        zero (s.fhtMagnForm[ch], h + EngineState::magnitudePadding);
        zero (s.fhtFreq[ch], n);
        zero (s.fhtBuff1[ch], n + 1);
        zero (s.fhtBuff2[ch], n + 1);
        zero (s.fhtInputPhase[ch], n);
        zero (s.fhtOutputPhase[ch], n);
        zero (s.bassMagn[ch], b + EngineState::magnitudePadding);
        zero (s.bassMagnForm[ch], b);
        zero (s.bassFreq[ch], 2 * b);
        zero (s.bassBuff1[ch], 2 * n);
        zero (s.bassBuff2[ch], 2 * n);
        zero (s.bassBuff3[ch], 2 * n);
        zero (s.bassSpectrum[ch], 2 * n);
        zero (s.bassInputPhase[ch], 2 * b);
        zero (s.bassOutputPhase[ch], 2 * b);
        zero (s.fhtPeaks[ch], h + EngineState::peakPadding);
        zero (s.bassPeaks[ch], b + EngineState::peakPadding);
        zero (s.fhtPeakOffsets[ch], n);
        zero (s.bassPeakOffsets[ch], 2 * b);
        zero (s.inputFeed[ch], EngineState::ringSize);
    }
    s.renormalisationCounter = 0;
    s.onsetsFresh = false;
    s.attackHistory.fill (0.0f);
    s.attackHistoryNext = 0;
    s.attackHoldHops = 0;
    s.attackLockstepHops = 0;
    s.analysisCount = 0;
    s.formantAnalysis = -1;
    s.partStatisticsHeld = false;
    s.partMasked = false;

    // Priming passes at speed 1 and pitch 1 whatever the controls, as on a fresh instance
    // whose controls are applied after creation: the order of reset and setters changes
    // nothing, and priming silence is never stretched.
    const SampleTag primingTag { 1.0f, 1.0f, 0 };
    fillTags (s.tagDataOutput.get(), n, primingTag);
    fillTags (s.tagDataInput.get(), 2 * n, primingTag);
    fillTags (s.tagDataFeed.get(), EngineState::ringSize, primingTag);

    // Priming tags are 1 / 1: each hop sums to exactly hopSize in either precision.
    s.hopRatioSums.fill ({ (double) s.hopSize, (double) s.hopSize });
    s.loadedOldestHop = 1;
    s.loadedInputRead = -1;

    s.primeCountdown = 2 * n;
    s.currentPitch = 1.0f;
    s.outputPosition = 0.0;
    s.stretchAccumulator = 0.0;
}

const HopRatioSums& loadedHopRatios (const EngineState& s, int hop)
{
    return s.hopRatioSums[(size_t) ((s.loadedOldestHop + hop) % EngineState::analysisHops)];
}

void loadAnalysisFrames (EngineState& s)
{
    if (s.inputAvailable < s.hopSize)
        return;
    // A repeated output hop (time-stretch) loads the hop it loaded already: nothing in the
    // rings has moved since.
    if (s.loadedInputRead == s.inputRead)
        return;
    s.loadedInputRead = s.inputRead;

    const int analysisRing = 2 * s.fftSize;
    const int mask = analysisRingMask (s);

    forEachRingRun (EngineState::ringSize, s.inputRead, s.hopSize,
                    [&] (int from, int offset, int length)
                    {
        forEachRingRun (analysisRing, (s.analysisWrite + offset) & mask, length,
                        [&] (int to, int within, int run)
                        {
            for (int ch = 0; ch < s.numChannels; ++ch)
                std::copy_n (s.inputFeed[ch].get() + from + within, run, s.inBuff[ch].get() + to);
            std::copy_n (s.tagDataFeed.get() + from + within, run, s.tagDataInput.get() + to);
        });
    });

    const int newestHop = s.analysisWrite / s.hopSize;
    const SampleTag* newestTags = s.tagDataInput.get() + s.analysisWrite;
    s.hopRatioSums[(size_t) newestHop] = { ratioSum<float> (newestTags, s.hopSize),
                                           ratioSum<double> (newestTags, s.hopSize) };

    // The oldest position once the new hop is counted in.
    const int oldest = (s.analysisWrite + s.hopSize) & mask;
    s.loadedOldestHop = (newestHop + 1) % EngineState::analysisHops;
    forEachRingRun (analysisRing, oldest, s.fftSize,
                    [&] (int from, int offset, int length)
                    { std::copy_n (s.tagDataInput.get() + from, length, s.tagDataOutput.get() + offset); });
}

void windowAnalysisFrames (EngineState& s, bool bitReversed)
{
    const int analysisRing = 2 * s.fftSize;
    const int mask = analysisRingMask (s);
    const int oldest = (s.analysisWrite + s.hopSize) & mask;
    // The main frame is four hops long and the bass frame eight.
    static_assert (EngineState::analysisHops == 8, "the bass frame spans the analysis ring");
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        const float* ring = s.inBuff[ch].get();
        if (bitReversed)
        {
            windowFromRingBitReversed<4> (ring, mask, oldest, s.fhtAnalysisWindow.get(), s.fhtBuff1[ch].get(),
                                          s.hopSize, s.mainTransform.reversedIndex());
            windowFromRingBitReversed<8> (ring, mask, oldest, s.bassAnalysisWindow.get(), s.bassBuff1[ch].get(),
                                          s.hopSize, s.bassTransform.reversedIndex());
        }
        else
        {
            windowFromRing (ring, analysisRing, oldest, s.fhtAnalysisWindow.get(), s.fhtBuff1[ch].get(), s.fftSize);
            windowFromRing (ring, analysisRing, oldest, s.bassAnalysisWindow.get(), s.bassBuff1[ch].get(), s.bassFftSize);
        }
    }
    s.analysisFramesBitReversed = bitReversed;
}

namespace
{
// Input frames the next output hop needs in all, whatever the ring holds already.
int framesOwed (const EngineState& s)
{
    if (s.primeCountdown == 2 * s.fftSize)
        return 2 * s.fftSize;
    // An attack passing takes one hop per output hop, whatever the stretch owes.
    if (s.attackLockstepHops > 0)
        return s.hopSize;

    const double hop = s.hopSize;
    const double firstHopSum = loadedHopRatios (s, 0).ofFloatQuotients;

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
        // Near a hop, a sum below the double's resolution there would never get across:
        // the crossing it approaches is taken as reached.
        const double next = owed + firstHopSum;
        owed = next > owed ? next : hop;
        while (owed >= hop)
        {
            owed -= hop;
            result += s.hopSize;
            // An estimate for groups: after the first frame, add the mean ratio of the next hop.
            if (owed >= hop && result <= s.hopSize)
                owed += loadedHopRatios (s, result / s.hopSize).ofFloatQuotients / hop;
        }
    } while (result == 0);

    return result;
}

enum class HopsStop
{
    waitingForInput, // the input held does not cover the next hop
    outputFull,      // the output ring could not take one more hop
    budgetSpent      // maxHops hops ran; the input held covers more
};

// Runs output hops for as long as the input held covers them, the output ring has room
// and fewer than maxHops have run. hopsRun counts the hops.
HopsStop runOutputHops (EngineState& s, int maxHops, int& hopsRun)
{
    hopsRun = 0;
    if (s.inputAvailable < framesOwed (s))
        return HopsStop::waitingForInput;

    for (;;)
    {
        if (s.inputAvailable < s.hopSize)
            return HopsStop::waitingForInput;
        // Keeps a caller that does not pull (or a tiny speed that repeats one analysis for
        // many hops) from overrunning the output ring; unread input simply waits.
        if (! outputHasRoomForHop (s))
            return HopsStop::outputFull;
        if (hopsRun >= maxHops)
            return HopsStop::budgetSpent;

        loadAnalysisFrames (s);
        s.stretchAccumulator += loadedHopRatios (s, 0).ofDoubleQuotients;

        const SynthesisMode mode = analyseForHop (s);
        synthesise (s, mode, false);
        writeOutput (s);
        s.outputPosition -= s.hopSize;
        ++hopsRun;

        if (s.inputAvailable < framesOwed (s))
            return HopsStop::waitingForInput;
    }
}
} // namespace

int framesNeeded (const EngineState& s)
{
    if (s.frozen)
        return 0;
    // Input already held that covers the next hop (a process call that stopped at its
    // budget, or output not yet pulled) needs no more: process runs on with it.
    const int owed = framesOwed (s);
    return s.inputAvailable >= owed ? 0 : owed;
}

// Real-time: must not allocate or lock.
int processFrames (EngineState& s)
{
    enableFlushToZero();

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

    int hopsRun = 0;
    runOutputHops (s, maxHopsPerProcess, hopsRun);
    return s.outputAvailable;
}

// Real-time: must not allocate or lock.
int flushFrames (EngineState& s)
{
    // A frozen instance consumes no input, so draining it could never finish.
    if (s.frozen)
        return s.outputAvailable;

    enableFlushToZero();

    int budget = maxHopsPerFlush;
    int hopsRun = 0;
    // Runs hops until the input held is used up, within what is left of the budget.
    const auto drain = [&]
    {
        const HopsStop stop = runOutputHops (s, budget, hopsRun);
        budget -= hopsRun;
        return stop;
    };

    if (drain() == HopsStop::budgetSpent)
        return s.outputAvailable;

    if (s.inputAvailable < s.hopSize)
        pushSilence (s, s.hopSize - s.inputAvailable);

    const int target = s.inputAvailable;
    do
    {
        if (! pushSilence (s, 2 * s.fftSize))
            break;
        const int before = s.inputAvailable;
        const HopsStop stop = drain();
        // At a speed so slow that the budget ran out, the rest drains on later calls; with
        // nothing consumed the output ring is full, and the rest drains once the caller
        // has pulled.
        if (stop == HopsStop::budgetSpent || s.inputAvailable == before)
            break;
    } while (s.inputAvailable > target);

    return s.outputAvailable;
}
