#pragma once

#include "FrameMagnitudes.h"
#include "MusicAnalysis.h"
#include "NoveltyFunction.h"
#include "OnsetDetection.h"
#include "PitchClassProfile.h"
#include "TuningEstimate.h"

#include <cstdint>
#include <optional>
#include <vector>

// Finds a recording's tempo, beats, bars, key and tuning (MusicAnalysis).
//
// The recording is fed in blocks, front to back, and only what the stages need is kept of it: a
// onset and a novelty value per short frame (about 86 a second) and a pitch-class profile per long frame
// (about 21 a second): some 1.7 kB a second, about 40 MB for six hours, never the samples.
//
// Threads: one object is used by one thread at a time; the analysis is meant for a worker thread.
class MusicAnalyser
{
public:
    explicit MusicAnalyser (double sampleRate);

    // The next `count` samples of each channel; channels are mixed to one.
    void push (const float* const* channels, int numChannels, int count);

    // Ends the recording and reads it. Call once, after the last push.
    MusicAnalysis finish();

    // The whole analysis of samples in memory, on the calling thread. Empty when progress
    // asked it to stop.
    static std::optional<MusicAnalysis> analyse (const float* const* channels, int numChannels, std::int64_t numSamples,
                                                 double sampleRate, const AnalysisProgress& progress = {});

private:
    void analyseFrames();
    void findGrid (MusicAnalysis& analysis) const;
    double secondsOfShortFrame (double frame) const;

    const double sampleRate;
    const int shortSize, shortHop, longSize, longHop;

    std::vector<float> pending;    // mixed samples not yet consumed by both frame kinds
    std::int64_t pendingStart = 0; // the recording's sample index of pending[0]
    std::int64_t shortFrames = 0, longFrames = 0, samplesPushed = 0;

    FrameMagnitudes shortSpectrum, longSpectrum;
    NoveltyFunction novelty;
    OnsetDetection onsets;
    TuningEstimate tuning;
    PitchClassProfile pitchClasses;
};
