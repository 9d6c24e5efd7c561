#pragma once

#include "MusicAnalysis.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A recording's beats counted in bars: where every beat falls, which bar it is in and which beat
// of that bar, and what snapping, bar loops and a bars.beats readout need from that. Times are
// seconds from the recording's start. A plain value; any thread.
class BeatGrid
{
public:
    struct Beat
    {
        double seconds;
        int bar;  // 1 from the first downbeat on; 0 for a pickup before it
        int beat; // 1 ... meter; a downbeat is beat 1

        bool operator== (const Beat& other) const
        {
            return seconds == other.seconds && bar == other.bar && beat == other.beat;
        }
    };

    enum class Snap
    {
        off,
        beat,
        bar
    };

    // Beats rising, downbeats a subset of them (matched within a millisecond), beats per bar.
    // With no downbeat the first beat starts bar 1.
    BeatGrid (std::vector<double> beats, const std::vector<double>& downbeats, int meter);

    // The analysis's grid; absent when it found no steady beat.
    static std::optional<BeatGrid> fromAnalysis (const MusicAnalysis& analysis);

    // A steady grid set by hand: a beat every 60 / bpm seconds through `downbeat`, which starts a
    // bar, from the recording's start to its end; bars are counted from the first whole one.
    static BeatGrid steady (double bpm, double downbeat, double lengthSeconds, int meter);

    // The same music counted otherwise, for a detection the user corrects: twice or half the
    // beats (the commonest tempo errors), bar 1 a beat later, another meter.
    BeatGrid doubled() const;
    BeatGrid halved() const;
    BeatGrid withBarsOneBeatLater() const;
    BeatGrid withMeter (int beatsPerBar) const;

    const std::vector<Beat>& getBeats() const noexcept { return beats; }
    bool operator== (const BeatGrid& other) const { return meter == other.meter && beats == other.beats; }
    int getMeter() const noexcept { return meter; }
    double getBpm() const noexcept { return bpm; }

    // The nearest beat, or bar start, to `seconds`; `seconds` itself with Snap::off.
    double snap (double seconds, Snap snap) const;

    // "12.3": the bar and the beat that `seconds` lies in ("0.4" in a pickup); empty before the
    // first beat.
    std::string barsAndBeats (double seconds) const;

    // `count` bars starting at the bar that `seconds` lies in (the first bar when before it). Past
    // the last beat the bars go on at the grid's tempo.
    std::pair<double, double> bars (double seconds, int count) const;

    // The beat `steps` beats from the one nearest `seconds` (the grid's tempo past either end).
    double beatFrom (double seconds, int steps) const;

private:
    std::vector<double> times() const;
    std::vector<double> downbeatTimes() const;
    int indexAtOrBefore (double seconds) const;
    int nearestIndex (double seconds) const;
    // Which beat of its bar beat k is (k counted from beats[0], either side of the grid too).
    int beatInBar (int k) const;
    // Beat k's time, k counted from beats[0], going on at the grid's tempo past either end.
    double beatTime (int k) const;

    std::vector<Beat> beats;
    int meter;
    double bpm;
};
