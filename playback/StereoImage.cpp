#include "StereoImage.h"

#include <algorithm>

juce::String StereoImage::missingImageReason (const juce::AudioBuffer<float>& wave)
{
    const auto channels = wave.getNumChannels();

    if (channels == 1)
        return "one channel: no stereo image to pick a part from";

    if (channels > 2)
        return juce::String (channels) + " channels: no single stereo image to pick a part from";

    const auto* left = wave.getReadPointer (0);
    const auto* right = wave.getReadPointer (1);

    if (std::equal (left, left + wave.getNumSamples(), right))
        return "both channels are the same: no stereo image to pick a part from";

    return {};
}
