#pragma once

#include "OutputFormat.h"
#include "PartSettings.h"
#include "SessionFile.h"

#include <juce_core/juce_core.h>

#include <optional>

// What one velmar-render call asks for, as read from its command line.
struct RenderOptions
{
    juce::File input, output;

    float speedControl = 0.0f; // the speed control value (-24 ... 24), 0 = forwards at 100 %
    float pitchA = 0.0f, formantA = 0.0f;
    float pitchB = 0.0f, formantB = 0.0f;
    float mix = 0.0f;
    PartSettings partA; // --part, --part-width, --part-amount, --band, --focus: configuration A's
    PartSettings partB; // from a session only

    std::optional<juce::int64> start, end; // play range in samples of the resampled wave
    std::optional<int> rate;               // output rate; the file's own when absent

    // --session: the controls and play range of a session file, read whole; the options given
    // beside it change what they name. --loop: one of its named loops as the play range.
    juce::File sessionFile;
    std::optional<SessionFile::Reading> session;
    juce::String loopName;

    OutputSettings outputSettings; // sample size and quality; the format follows the extension
    bool analyse = false;          // --analyse: print the music analysis of INPUT; no OUTPUT
    bool quiet = false;
    bool help = false;
};

// Reads the arguments that follow the program name. On failure the message names the option
// or argument at fault and why, in one line ("--pitch: 30 is outside -24 ... 24").
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);

juce::String renderUsage();
