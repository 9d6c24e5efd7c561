#pragma once

#include "ProgressMonitor.h"

#include <juce_core/juce_core.h>

#include <string>

// Loads a file through the program's player, as a render does, and analyses its music
// (MusicAnalyser). On success `json` holds the analysis as one JSON object (analysisToJson). On
// failure the message names the file and the reason, in one line; the monitor's shouldStop
// cancels the load or the analysis (the result then fails with cancelledReason), and its
// progress follows both: the load to a half, the analysis the rest.
juce::Result analyseFile (const juce::File& input, const ProgressMonitor& monitor, std::string& json);
