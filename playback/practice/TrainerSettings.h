#pragma once

#include "SpeedScale.h"

// What the speed trainer is asked for: the speed of the first pass of the looped range, the speed
// it works towards, how far it moves and how often, and what is heard between passes. Speeds are
// in percent of the original, forwards only. Plain values, safe to copy onto the audio thread.
struct TrainerSettings
{
    // What the settings may hold; a session file's values outside these are not taken.
    static constexpr double slowestPercent = SpeedReach::slowest, fastestPercent = SpeedReach::fastest;
    static constexpr double smallestStep = 0.5, largestStep = 100.0; // percentage points
    static constexpr int mostPassesPerStep = 100;
    static constexpr double longestGapSeconds = 60.0;
    static constexpr int mostCountInClicks = 16;
    static constexpr double slowestBpm = 20.0, fastestBpm = 400.0;

    double startPercent = 60.0;
    double targetPercent = 100.0;
    double stepPercent = 10.0; // percentage points of the original speed, towards the target
    int passesPerStep = 1;     // the speed moves after this many passes at one speed

    double gapSeconds = 0.0; // silence before each repeat
    int countInClicks = 0;   // clicks before the first pass; 0 = no count-in
    double countInBpm = 120.0;
    bool countInBeforeEachRepeat = false;

    // Clicks on the song's beats while each pass plays, at the pass's speed (with a grid only).
    bool clickTrack = false;

    // The song's own tempo where the looped range starts, from its beat grid (0 without one), and
    // its first beat at or after the range's start, in seconds from it. Not kept in sessions: they
    // are taken from the grid each time the trainer starts.
    double songBpm = 0.0;
    double firstBeatSeconds = 0.0;

    // The speed of pass `pass` (0 is the first): the start speed moved by one step every
    // passesPerStep passes, towards the target and never past it.
    double percentForPass (int pass) const noexcept;

    // The clicks' tempo before pass `pass`: the song's at that pass's speed, so that the count-in
    // leads into the music in its time; countInBpm without a grid.
    double clickBpmForPass (int pass) const noexcept;

    // Whether something is heard between passes, so that each pass must end before the next
    // one starts; without it the loop simply wraps.
    bool pausesBetweenPasses() const noexcept
    {
        return gapSeconds > 0.0 || (countInClicks > 0 && countInBeforeEachRepeat);
    }

    bool operator== (const TrainerSettings& other) const noexcept;
    bool operator!= (const TrainerSettings& other) const noexcept { return ! operator== (other); }
};
