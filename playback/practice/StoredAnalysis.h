#pragma once

#include "MusicAnalysis.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What the music analysis found in a file, and a grid the user set by hand (tap tempo, doubled or
// halved, bar 1 moved, another meter), kept in the file's session so that a file is analysed once.
// It is a cache: one that cannot be used in every part (damaged, written by another analyser, or
// not fitting the file) is dropped whole and the analysis is run again, never half taken.
// Times are seconds from the file's start, kept to the microsecond as the session keeps times.
// Plain values; any one thread at a time.
struct StoredAnalysis
{
    // Which analyser wrote it: a stored analysis of another one is redone.
    static constexpr int analyserVersion = 1;
    // Beats beyond this (over four hours at 120 BPM) are not kept: such a file is analysed again
    // rather than its session growing past what the session file holds.
    static constexpr size_t mostBeats = 30000;

    // A grid as beats, the beats that start a bar and the beats in a bar.
    struct Grid
    {
        std::vector<double> beats, downbeats;
        int meter = 4;

        bool operator== (const Grid& other) const
        {
            return beats == other.beats && downbeats == other.downbeats && meter == other.meter;
        }
    };

    MusicAnalysis found;
    std::optional<Grid> handMade;

    // The analysis and hand-made grid as stored: times to the microsecond, the other values to the
    // ten-thousandth. Absent when there are more beats than a session keeps.
    static std::optional<StoredAnalysis> of (const MusicAnalysis& found, std::optional<Grid> handMade);

    // Whether every time lies within a file `seconds` long.
    bool fits (double seconds) const;

    // The JSON object of the session's "analysis" member, on one line.
    juce::String toJson() const;
    // Absent when the value is not a whole, consistent stored analysis of this analyser.
    static std::optional<StoredAnalysis> fromJson (const juce::var& value);

    bool operator== (const StoredAnalysis& other) const;
    bool operator!= (const StoredAnalysis& other) const { return ! operator== (other); }
};
