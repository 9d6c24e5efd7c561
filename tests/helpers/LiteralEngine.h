#pragma once

#include <vector>

// A straightforward, literal implementation of the engine's algorithms (scheduler, transform,
// analysis, onsets, resynthesis, formants, bass band), kept as the reference that the fast engine
// is measured against:
// every formula in the written order of operations, one bin at a time, one channel at a
// time, no caching, no vector lanes, no pruning. The Hartley transform is computed from
// its definition through a double-precision complex FFT (H[k] = Re X[k] - Im X[k]).
//
// One departure from the algorithms as first written that the engine also makes: the phasor's
// 1/m is an exact division. The priming tags carry speed 1 and pitch 1, as an instance reset
// before its controls are applied has them. It is slow; use it on seconds of material.
class LiteralEngine
{
public:
    LiteralEngine (int sampleRate, int numChannels, float speedPercent, float pitchSemitones, float formantSemitones);

    // Appends interleaved frames (order 0: forward only) and runs every hop they cover.
    void push (const float* frames, int count);
    // Drains everything pushed (the engine's flush) and returns all output so far.
    std::vector<float> finish();

private:
    struct Tag
    {
        float speed, pitch;
        bool real;
    };

    void pushFrame (const float* frame, bool real);
    int framesNeeded() const;
    void process();
    void load();
    void analyse();
    void synthesise (int mode, bool forced);
    void formants();
    void renormalise();
    void writeOutput();
    double hopSum (int offset, bool floatQuotient) const;
    void forwardTransform (std::vector<float>& x) const;
    void inverseTransform (std::vector<float>& x) const;
    static void hartley (std::vector<float>& x);

    int rate, channels, n, h, hop, bassBins;
    float rateScale, synthesisScale, speed, pitch, formantFactor;

    std::vector<std::vector<float>> inputFeed, inBuff, outBuff, fhtBuff1, fhtBuff2, bassBuff1, bassBuff2, bassBuff3;
    std::vector<std::vector<float>> fhtMagn, fhtMagnForm, fhtFreq, fhtInputPhase, fhtOutputPhase;
    std::vector<std::vector<float>> bassMagn, bassMagnForm, bassFreq, bassInputPhase, bassOutputPhase;
    std::vector<Tag> tagFeed, tagInput, tagOutput;
    std::vector<float> analysisWindow, outputWindow, bassAnalysisWindow, bassOutputWindow;
    std::vector<float> threshold, cutoff, crossover, energyBank, bassEnergyBank, envTemp, bassEnvTemp;
    std::vector<int> locks, bassLocks;
    std::vector<float> output;

    int inputWrite = 0, inputRead = 0, inputAvailable = 0, analysisWrite = 0;
    double stretchAccumulator = 0.0, outputPosition = 0.0;
    float currentPitch = 1.0f, headSpeed = 1.0f;
    int primeCountdown = 0, renormCounter = 0;
};
