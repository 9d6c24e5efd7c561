#pragma once

#include "Wave.h"

// Whether a wave has the one stereo image that the part (PartSettings) picks its sources from.
namespace StereoImage
{
// Empty for two channels that differ; otherwise, in words fit to show beside the part control,
// why there is no image to pick from (one channel, two identical channels, three or more).
// Reads the whole wave at worst (identical channels); any thread. A wave that holds only a part of
// the file (a render's streamed window) is judged by its channels alone: a silent start would
// read as two identical channels.
juce::String missingImageReason (const Wave& wave);
} // namespace StereoImage
