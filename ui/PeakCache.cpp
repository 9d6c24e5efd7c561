/*
 * Builds one pyramid of block peaks per channel from the wave. Level 0 holds a peak per 64 samples
 * and each level above holds a peak per pair below. columns then answers each pixel column from
 * the coarsest level whose blocks fit in the column, or from the raw samples when none fit.
 */
#include "PeakCache.h"

void PeakCache::clear()
{
    wave = nullptr;
    length = 0;
    levels.clear();
}

void PeakCache::build (const juce::AudioBuffer<float>& source)
{
    // Clearing first drops the previous wave's levels, so a channel count that shrinks leaves no
    // stale channels.
    clear();
    wave = &source;
    length = source.getNumSamples();

    for (int c = 0; c < source.getNumChannels(); ++c)
    {
        std::vector<std::vector<float>> channelLevels;
        const auto* samples = source.getReadPointer (c);
        std::vector<float> level;

        // The last block may be short; a 100-sample wave gives blocks of 64 and 36.
        for (juce::int64 start = 0; start < length; start += blockSamples)
            level.push_back (PeakArray::peakOf (samples + start, juce::jmin ((juce::int64) blockSamples, length - start)));

        // Each coarser level halves the one below, until one peak is left.
        while (level.size() > 1)
        {
            // Rounds up, so an odd count such as 5 yields 3 peaks, the last covering one entry.
            std::vector<float> coarser ((level.size() + 1) / 2);

            for (size_t k = 0; k < coarser.size(); ++k)
                coarser[k] = PeakArray::peakOf (level.data() + 2 * k, 2 * k + 1 < level.size() ? 2 : 1);

            // Levels are pushed finest first, so index L holds blocks of 64 << L samples.
            channelLevels.push_back (std::move (level));
            level = std::move (coarser);
        }

        channelLevels.push_back (std::move (level));
        levels.push_back (std::move (channelLevels));
    }
}

PeakArray PeakCache::columns (int channel, double firstSample, double samplesPerColumn, int numColumns) const
{
    PeakArray result;
    result.values.assign ((size_t) juce::jmax (0, numColumns), 0.0f);

    if (channel < 0 || channel >= getNumChannels() || samplesPerColumn <= 0.0)
        return result;

    // The coarsest level whose blocks still fit in a column; none when a column is finer than a block.
    int level = -1;

    // At 300 samples a column, blocks of 64, 128 and 256 fit and 512 does not, so level 2 is used.
    // At 50 samples a column level stays -1 and raw samples are read.
    while (level + 1 < (int) levels[(size_t) channel].size() && (double) (blockSamples << (level + 1)) <= samplesPerColumn)
        ++level;

    for (int k = 0; k < numColumns; ++k)
    {
        // Columns before the wave start clamp to 0 and those past its end clamp to length. A
        // column left empty keeps its 0.
        const auto start = juce::jmax ((juce::int64) 0, (juce::int64) std::floor (firstSample + k * samplesPerColumn));
        const auto end = juce::jmin (length, (juce::int64) std::floor (firstSample + (k + 1) * samplesPerColumn));

        if (start >= end)
            continue;

        if (level < 0)
        {
            // Reads the wave that build was given, so that buffer must still exist.
            result.values[(size_t) k] = PeakArray::peakOf (wave->getReadPointer (channel) + start, end - start);
            continue;
        }

        // The blocks the column touches: a column may show up to a block more at its edges.
        const auto block = (juce::int64) blockSamples << level;
        const auto& peaks = levels[(size_t) channel][(size_t) level];
        // For samples 300 to 600 with 256-sample blocks, from is 1 and to is 3. Blocks 1 and 2
        // cover samples 256 to 767, rounded out to whole blocks.
        const auto from = start / block, to = juce::jmin ((juce::int64) peaks.size(), (end + block - 1) / block);
        result.values[(size_t) k] = PeakArray::peakOf (peaks.data() + from, to - from);
    }

    return result;
}
