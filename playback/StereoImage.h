#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whether a wave has the one stereo image that the part (PartSettings) picks its sources from.
namespace StereoImage
{
// Empty for two channels that differ; otherwise, in words fit to show beside the part control,
// why there is no image to pick from (one channel, two identical channels, three or more).
// Reads the whole wave at worst (identical channels); any thread.
juce::String missingImageReason (const juce::AudioBuffer<float>& wave);
} // namespace StereoImage
