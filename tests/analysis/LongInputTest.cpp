// A long recording is analysed in bounded memory: the analyser keeps a few values per frame, never
// the samples. A six-hour file is represented by a pulse streamed block by block, as a loader
// would hand it over, measuring what the analyser holds after ten and after twenty minutes.

#include "MusicAnalyser.h"
#include "MusicSignals.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{
constexpr double rate = 44100.0;

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void pushMinutes (MusicAnalyser& analyser, const juce::AudioBuffer<float>& minute, int minutes)
{
    constexpr int block = 4096;

    for (int m = 0; m < minutes; ++m)
        for (int start = 0; start < minute.getNumSamples(); start += block)
        {
            const float* channels[] = { minute.getReadPointer (0, start), minute.getReadPointer (1, start) };
            analyser.push (channels, 2, std::min (block, minute.getNumSamples() - start));
        }
}

TEST (LongInput, HoldsAFewKilobytesPerMinuteNotTheSamples)
{
    if (heapInUse() == 0)
        GTEST_SKIP() << "this allocator does not report its heap (a sanitizer build)";

    const auto minute = MusicSignals::pulse (2, rate, 60.0, 120.0, 4);
    MusicAnalyser analyser (rate);
    pushMinutes (analyser, minute, 10);
    const auto atTenMinutes = heapInUse();
    pushMinutes (analyser, minute, 10);
    const auto growthPerMinute = ((double) heapInUse() - (double) atTenMinutes) / 10.0;

    // A minute of mono samples is 10.6 MB; what the analyser keeps of it is about 100 kB (onset
    // and novelty values, pitch classes), and vectors grow by doubling, so a minute can cost up
    // to twice that. Keeping the samples, or any per-sample buffer, would exceed it fiftyfold.
    EXPECT_LT (growthPerMinute, 400e3);

    const auto found = analyser.finish();
    ASSERT_TRUE (found.hasGrid());
    EXPECT_NEAR (*found.bpm, 120.0, 1.0);
    // Every beat of twenty minutes at 120 BPM, give or take the first and last.
    EXPECT_NEAR ((double) found.beats.size(), 2400.0, 3.0);
}
} // namespace
