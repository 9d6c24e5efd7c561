// The tuning estimate of tones detuned by known cents from A = 440 Hz.

#include "MusicAnalyser.h"
#include "MusicSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

class Tuning : public ::testing::TestWithParam<double>
{};

TEST_P (Tuning, ReadsTheCentsAToneIsDetunedBy)
{
    const auto cents = GetParam();
    // D4, not A: the estimate must hold for any note, not only the reference pitch.
    const auto hz = 440.0 * std::pow (2.0, (-7.0 + cents / 100.0) / 12.0);
    const auto audio = MusicSignals::tone (2, rate, 8.0, hz);
    const auto found = MusicAnalyser::analyse (audio.getArrayOfReadPointers(), 2, audio.getNumSamples(), rate);

    ASSERT_TRUE (found->tuningCents);
    // The goal is 3 cents; a pure tone is read to within a few tenths. One cent is a 0.06 % error
    // in frequency: a wrong bin width, rate or reference pitch shows as far more.
    EXPECT_NEAR (*found->tuningCents, cents, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Cents, Tuning, ::testing::Values (-45.0, -12.5, 0.0, 7.0, 33.0, 49.0),
                          [] (const auto& info)
                          {
    const auto tenths = (int) std::lround (info.param * 10.0);
    return (tenths < 0 ? "minus" : "plus") + std::to_string (std::abs (tenths)) + "tenths";
});
} // namespace
