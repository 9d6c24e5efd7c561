#pragma once

#include "ProgressMonitor.h"
#include "RenderOptions.h"

#include <functional>

// Loads the input through the program's player and renders its play range exactly as the
// "save output" render does (both configurations and the mix, the range once) in the format that
// the output's extension names (OutputFormat).
//
// The output appears only complete: it is written to a temporary file beside it that
// replaces it at the end, so a failure leaves no partial file and an existing file untouched.
// On failure the message names the file or option at fault and the reason, in one line.
// The monitor's shouldStop cancels the load or the render (the result then fails with
// cancelledReason); its progress follows the render.
// What of a --session file does not fit the input (parts left out, another file's session) is
// told through `warn`, in one line, and the render goes on with the rest.
juce::Result renderToFile (const RenderOptions& options, const ProgressMonitor& monitor,
                           const std::function<void (const juce::String& warning)>& warn = {});
