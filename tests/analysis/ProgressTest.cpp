// The analysis reports how far it has come and stops when told to, as a worker thread that a new
// file cancels needs.

#include "MusicAnalyser.h"
#include "MusicSignals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

TEST (Progress, RisesFromZeroToOne)
{
    const auto audio = MusicSignals::pulse (2, rate, 20.0, 100.0, 4);
    std::vector<double> reports;
    const auto found = MusicAnalyser::analyse (audio.getArrayOfReadPointers(), 2, audio.getNumSamples(), rate,
                                               [&] (double fraction)
                                               {
        reports.push_back (fraction);
        return true;
    });

    ASSERT_TRUE (found);
    // 20 s in blocks of 65536 samples: a report before each of 14 blocks, then the tracking.
    ASSERT_GT (reports.size(), 10u);
    EXPECT_EQ (reports.front(), 0.0);
    EXPECT_EQ (reports.back(), 1.0);
    EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
}

TEST (Progress, StopsAtTheFirstReportAfterACancel)
{
    const auto audio = MusicSignals::pulse (2, rate, 20.0, 100.0, 4);
    int reportsAfterCancel = 0;
    bool cancelled = false;
    const auto found = MusicAnalyser::analyse (audio.getArrayOfReadPointers(), 2, audio.getNumSamples(), rate,
                                               [&] (double fraction)
                                               {
        if (cancelled)
            ++reportsAfterCancel;

        cancelled = cancelled || fraction > 0.3;
        return ! cancelled;
    });

    EXPECT_FALSE (found);
    EXPECT_TRUE (cancelled);
    EXPECT_EQ (reportsAfterCancel, 0);
}
} // namespace
