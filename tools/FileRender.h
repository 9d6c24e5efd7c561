#pragma once

#include "RenderOptions.h"

#include <functional>

// Loads the input with the program's format manager, drives a WaveToVelmar through
// renderOfflineBlock exactly as the "save output" render does (both configurations and
// the mix, the range once) and writes the result in the format that the output's extension
// names (OutputFormat).
//
// The output appears only complete: it is written to a temporary file beside it that
// replaces it at the end, so a failure leaves no partial file and an existing file untouched.
// On failure the message names the file or option at fault and the reason, in one line.
juce::Result renderToFile (const RenderOptions& options, const std::function<void (double fractionDone)>& progress);
