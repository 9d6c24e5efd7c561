/*
 * Checks whether a wave offers a stereo image. It checks the channel count first and compares the
 * two channels sample by sample only when the wave is held whole.
 */
#include "StereoImage.h"

#include <algorithm>

juce::String StereoImage::missingImageReason (const Wave& wave)
{
    const auto channels = wave.getNumChannels();

    if (channels == 1)
        return "one channel: no stereo image to pick a part from";

    if (channels > 2)
        return juce::String (channels) + " channels: no single stereo image to pick a part from";

    const auto heldWhole = wave.getFirstSample() == 0 && wave.getNumSamples() == wave.getFullLength();

    // A partial or empty wave returns empty, so it counts as having an image.
    if (! heldWhole || wave.getNumSamples() == 0)
        return {};

    const auto* left = wave.asBuffer().getReadPointer (0);
    const auto* right = wave.asBuffer().getReadPointer (1);

    // Exact float comparison: only bit-for-bit equal channels (or 0.0 against -0.0) count as the
    // same.
    if (std::equal (left, left + wave.getNumSamples(), right))
        return "both channels are the same: no stereo image to pick a part from";

    return {};
}
