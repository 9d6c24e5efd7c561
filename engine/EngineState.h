#pragma once

#include "EngineArena.h"
#include "HartleyTransform.h"
#include "Velmar.h"

#include <array>
#include <cstdint>
#include <memory>

// Speed and pitch in force when a frame was pushed, and whether it is a pushed frame (1)
// or priming / flush padding (0). Tags travel with their samples through every ring.
struct SampleTag
{
    float speed;
    float pitch;
    uint8_t real;
};

// speed / pitch summed in double precision over one hop of tags, each quotient taken in
// float precision (the scheduler's estimates and the attack hold) or in double (the
// stretch accumulator), as the scheduler has always summed them.
struct HopRatioSums
{
    double ofFloatQuotients;
    double ofDoubleQuotients;
};

// How one synthesis step adds into the overlap-add accumulator.
enum class SynthesisMode
{
    leading = 0, // first of several frames for one output hop: shift, add onset bins only
    closing = 1, // last frame of such a group: add full synthesis times a gain, no shift
    single = 2,  // one frame for this output hop: shift and add the full synthesis
    skipped = 3  // middle frames: update onset bins' phases, add nothing
};

// One engine instance. Every buffer is placed in the arena at creation and never resized.
// Per-channel buffers hold maxChannels slots, of which the first numChannels are used.
struct EngineState
{
    static constexpr int maxChannels = VelmarLimits::maxChannels;
    static constexpr int ringSize = 65536;
    static constexpr int ringMask = ringSize - 1;
    // Spare magnitude slots so four-bin loops may run past numBins.
    static constexpr int magnitudePadding = 160;
    // Hops in the analysis ring (2N long, N / 4 per hop).
    static constexpr int analysisHops = 8;
    // Spare peak slots for the eight-bin blocks of the peak search (PeakLocking.cpp).
    static constexpr int peakPadding = 8;

    using Buffer = ArenaBuffer<float>;
    using ChannelBuffers = std::array<Buffer, maxChannels>;
    using TagBuffer = ArenaBuffer<SampleTag>;
    using ByteBuffer = ArenaBuffer<uint8_t>;
    using BinIndexBuffers = std::array<ArenaBuffer<uint16_t>, maxChannels>;

    // Sizes and constants fixed at creation.
    float sampleRate = 0.0f;
    int numChannels = 0;
    int fftSize = 0;     // N
    int numBins = 0;     // H = N / 2
    int bassFftSize = 0; // 2N
    float overlap = 4.0f;
    int hopSize = 0; // N / 4
    float synthesisScale = 0.0f;
    float rateScale = 0.0f;
    int numBassBins = 0; // B

    // Parameters.
    float speed = 1.0f;
    float pitchRatio = 1.0f;
    float formantFactor = 1.0f; // exactly 1.0 switches formant processing off
    bool frozen = false;
    float lastPitchSemitones = -10003.0f;
    float lastSpeedPercent = -10003.0f;
    float lastFormantSemitones = -10003.0f;

    // Scheduler state.
    int inputWrite = 0, inputRead = 0, inputAvailable = 0;
    int analysisWrite = 0;
    int outputWrite = 0, outputRead = 0, outputAvailable = 0;
    double stretchAccumulator = 0.0; // input samples owed to the analysis
    double outputPosition = 0.0;     // output writer's read position in outBuff
    // The ratio sums of each hop of the analysis ring, taken once when the hop is loaded;
    // the hop of the analysis ring that was oldest at the last load (tagDataOutput starts
    // there); and the input ring position of the hop loaded and not yet consumed (-1: none),
    // whose load a repeated output hop skips.
    std::array<HopRatioSums, analysisHops> hopRatioSums {};
    int loadedOldestHop = 0;
    int loadedInputRead = -1;
    float currentPitch = 1.0f;
    int primeCountdown = 0;
    int renormalisationCounter = 0; // samples since the last phasor renormalisation
    // Set by each analysis step, cleared by the synthesis step that follows: an onset restarts
    // its bins' phases once, in the first synthesis of its frame. Hops that repeat the frame
    // (speed below the pitch) advance those phases like any other.
    bool onsetsFresh = false;
    // Attacks (Attacks.h): first-difference energy per sample of the last hops analysed, and
    // the output hops still to hold the frame before an attack, then to take in step with it.
    std::array<float, 4> attackHistory {};
    int attackHistoryNext = 0;
    int attackHoldHops = 0;
    int attackLockstepHops = 0;
    // Analysis steps since the last reset, and the step and factor that fhtMagnForm and
    // bassMagnForm were corrected for: the correction depends on nothing else, so repeated
    // synthesis steps between analyses reuse it (-1: not computed since the reset).
    int64_t analysisCount = 0;
    // fhtBuff1 and bassBuff1 hold their windowed frames in bit-reversed order (set by the
    // scheduler's windowing, cleared once the analysis has transformed them).
    bool analysisFramesBitReversed = false;
    int64_t formantAnalysis = -1;
    float formantFactorUsed = 1.0f;
    // The factor that formantReadBin and formantReadFraction were filled for (0: not yet).
    float formantReadFactor = 0.0f;

    // The part and the band focus (PartMask.cpp). partFocusGain is filled again when the focus
    // changes; partStatistics holds each bin's energies and cross term smoothed over time, which
    // start over whenever the part was off.
    VelmarPart part;
    float focusLowHz = 0.0f, focusHighHz = VelmarLimits::highestBandHz;
    bool focusGainsStale = true;
    bool partStatisticsHeld = false;
    // Whether the last analysis masked the part; the formant envelope is then read from
    // partWholeMagnitudes, so that what the part keeps is shaped as it is in the whole mix.
    bool partMasked = false;

    // Work done since creation (never reset): transforms run, counted per channel and band,
    // so a benchmark can time exactly the same transforms elsewhere.
    int64_t forwardTransformCount = 0;
    int64_t inverseTransformCount = 0;

    HartleyTransform mainTransform; // length N
    HartleyTransform bassTransform; // length 2N

    EngineArena arena; // holds every buffer below

    TagBuffer tagDataOutput;  // N
    Buffer fhtAnalysisWindow; // N
    Buffer transThreshold;    // H
    Buffer bassCrossover;     // N
    Buffer formantCutoff;     // H
    Buffer formantScan;       // 8H: the smoothing's segmented-scan tables, for four and eight lanes (FormantLanes.h)
    // Where the formant factor reads the envelope for each main bin, then each bass bin: the
    // envelope bin below the place and the fraction past it (Formant.cpp).
    ArenaBuffer<uint16_t> formantReadBin; // H + B
    Buffer formantReadFraction;           // H + B
    Buffer fhtOutputWindow;               // N
    Buffer fhtEnvTemp;                    // H + 1
    Buffer fhtEnergyBank;                 // H
    ByteBuffer fhtLocks;                  // H
    Buffer partStatistics;                // 3 (H + B): left energy, right energy, cross term
    Buffer partFocusGain;                 // H + B: main bins, then bass bins
    Buffer partGain;                      // H: one band's mask at a time
    TagBuffer tagDataFeed;                // ringSize
    TagBuffer tagDataInput;               // 2N

    ChannelBuffers outputFeed;          // ringSize
    ChannelBuffers inputFeed;           // ringSize
    ChannelBuffers outBuff;             // 2N
    ChannelBuffers inBuff;              // 2N
    ChannelBuffers fhtMagn;             // H + magnitudePadding
    ChannelBuffers fhtMagnForm;         // H + magnitudePadding
    ChannelBuffers fhtFreq;             // N: H real parts, then H imaginary parts
    ChannelBuffers fhtBuff1;            // N + 1
    ChannelBuffers fhtBuff2;            // N + 1
    ChannelBuffers fhtInputPhase;       // N
    ChannelBuffers fhtOutputPhase;      // N
    BinIndexBuffers fhtPeaks;           // H + peakPadding: the spectral peak whose phase each bin follows
    ChannelBuffers fhtPeakOffsets;      // N: each bin's analysed phase offset from that peak
    ChannelBuffers partWholeMagnitudes; // H: fhtMagn before the part's mask

    Buffer bassAnalysisWindow; // 2N
    Buffer bassOutputWindow;   // 2N
    Buffer bassEnvTemp;        // N + 1
    Buffer bassEnergyBank;     // B
    ByteBuffer bassLocks;      // B

    ChannelBuffers bassMagn;        // B + magnitudePadding
    ChannelBuffers bassMagnForm;    // B
    ChannelBuffers bassFreq;        // 2B: B real parts, then B imaginary parts
    ChannelBuffers bassBuff1;       // 2N
    ChannelBuffers bassBuff2;       // 2N
    ChannelBuffers bassBuff3;       // 2N: the synthesised frame
    ChannelBuffers bassSpectrum;    // 2N: its bins, zero beyond B in both halves between syntheses
    ChannelBuffers bassInputPhase;  // 2B
    ChannelBuffers bassOutputPhase; // 2B
    BinIndexBuffers bassPeaks;      // B + peakPadding
    ChannelBuffers bassPeakOffsets; // 2B
};
