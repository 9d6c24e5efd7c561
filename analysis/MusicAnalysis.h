#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A key: its tonic as a pitch class (0 = C ... 11 = B) and its mode.
struct MusicKey
{
    int tonic = 0;
    bool minor = false;

    // "E minor", "F# major": sharps throughout, as a tuner shows them.
    std::string name() const;

    bool operator== (const MusicKey& other) const { return tonic == other.tonic && minor == other.minor; }
};

// What the analysis of one recording found. Times are in seconds from the recording's start.
//
// A recording without a steady beat (silence, noise, free time, too short) has no grid: bpm and
// meter are absent and beats and downbeats empty, rather than a grid that nothing supports.
struct MusicAnalysis
{
    std::optional<double> bpm;         // the tempo the beats mostly keep
    double beatConfidence = 0.0;       // 0 ... 1: how clearly the music keeps a steady beat
    std::vector<double> beats;         // every beat
    std::vector<double> downbeats;     // the beats that start a bar, a subset of beats
    std::optional<int> meter;          // beats per bar: 3 or 4
    std::optional<MusicKey> key;       // absent when nothing pitched was heard
    double keyConfidence = 0.0;        // 0 ... 1
    std::optional<double> tuningCents; // the recording's offset from A = 440 Hz, -50 ... +50

    bool hasGrid() const { return bpm.has_value(); }
};

// The tempo that beats (seconds, rising) mostly keep: from the median interval, so that a few
// beats missed or doubled do not move it. Absent with fewer than two beats.
std::optional<double> medianTempo (const std::vector<double>& beats);

// Told how far the analysis has come (0 ... 1) on its own thread; returns false to cancel it.
using AnalysisProgress = std::function<bool (double fractionDone)>;
