#pragma once

#include "ProgressMonitor.h"
#include "WaveToVelmar.h"

// Renders the adapter's play range once through both configurations and their mix, as fast as
// the engines allow, from the range start (or backwards from its end) until the engines' tails
// have drained, appending every block to the writer. The one render loop that "save output" and
// velmar-render share.
//
// The caller must own the adapter for the whole call (no audio thread may run it meanwhile).
// Progress is the share of the range read so far, in the direction of play. A render told to
// stop (also during its last block) leaves the adapter stopped and fails with cancelledReason; a
// write that fails stops it with a reason.
juce::Result renderRange (WaveToVelmar& adapter, juce::AudioFormatWriter& writer, const ProgressMonitor& monitor = {});
