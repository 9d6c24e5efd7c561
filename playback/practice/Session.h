#pragma once

#include "PartSettings.h"
#include "StoredAnalysis.h"
#include "TrainerSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

// What Velmar remembers of one audio file: how its controls were set, its named loops and
// markers, and the speed trainer's settings. Times are seconds from the start of the file, so a
// session holds whatever rate the file is played at. Plain values; message thread.

// A stretch of the file, start < end.
struct TimeSpan
{
    double start = 0.0, end = 0.0;

    bool operator== (const TimeSpan& other) const noexcept { return start == other.start && end == other.end; }
};

struct SessionLoop
{
    juce::String name;
    TimeSpan span;

    bool operator== (const SessionLoop& other) const noexcept { return name == other.name && span == other.span; }
};

struct SessionMarker
{
    juce::String name;
    double position = 0.0;

    bool operator== (const SessionMarker& other) const noexcept
    {
        return name == other.name && position == other.position;
    }
};

// The controls as the user left them.
struct SoundSettings
{
    double speedPercent = 100.0;        // of the original; negative plays backwards
    std::array<double, 2> pitch {};     // semitones, configuration A then B
    std::array<double, 2> formant {};   // semitones
    std::array<double, 2> fineCents {}; // on top of the pitch: the recording tuned to A = 440 Hz
    std::array<PartSettings, 2> part {};
    int selectedConfiguration = 0; // 0 = A, 1 = B
    double mix = 0.0;              // 0 = only A, 1 = only B
    bool naturalise = false;
    bool loop = true;
    std::optional<TimeSpan> range; // the play range; none = the whole file

    bool operator== (const SoundSettings& other) const noexcept;
    bool operator!= (const SoundSettings& other) const noexcept { return ! operator== (other); }
};

// Which audio file a session was made for.
struct SessionSource
{
    juce::String fileName;
    juce::String fingerprint; // FileFingerprint of its content; empty when unknown
};

struct Session
{
    // How close to the end of the file a loop, marker or range may end and still be kept: a file
    // played at another rate can come out a fraction of a sample shorter.
    static constexpr double endTolerance = 0.001; // seconds

    // What a person could make by hand; a session read with more keeps the first ones.
    static constexpr size_t mostLoops = 1000, mostMarkers = 1000;
    // Longer names are cut to this many characters.
    static constexpr int longestName = 200;

    SessionSource source;
    SoundSettings sound;
    std::vector<SessionLoop> loops;
    std::vector<SessionMarker> markers;
    TrainerSettings trainer;
    std::optional<StoredAnalysis> analysis; // none until the analysis of the file has ended

    // Adds a loop and returns it, or null when the session holds mostLoops already. Without a
    // name it is called "Loop n", n the smallest number no loop uses yet; a name that another
    // loop has becomes "name (2)", "name (3)"...: a loop's name always finds that loop alone.
    const SessionLoop* addLoop (TimeSpan span, const juce::String& name = {});
    // Adds a marker as addLoop adds a loop ("Marker n"; null beyond mostMarkers).
    const SessionMarker* addMarker (double position, const juce::String& name = {});

    // Renames a loop or marker as typed: trimmed, cut to longestName characters, numbered as
    // addLoop numbers a name another one has. An empty name keeps the old one.
    void renameLoop (size_t index, const juce::String& name);
    void renameMarker (size_t index, const juce::String& name);

    // The index of the loop with exactly this span, if any.
    std::optional<size_t> findLoop (TimeSpan span) const;
    // The index of the marker nearest to `position` within `tolerance` seconds, if any.
    std::optional<size_t> markerNear (double position, double tolerance) const;

    // What keepInside left out.
    struct Dropped
    {
        int loops = 0, markers = 0;
        bool range = false;
    };

    // Drops loops, markers and a play range that do not lie inside a file `length` seconds long;
    // a loop or range that ends within endTolerance past the end is pulled back to it.
    Dropped keepInside (double length);

    bool operator== (const Session& other) const noexcept;
    bool operator!= (const Session& other) const noexcept { return ! operator== (other); }
};
