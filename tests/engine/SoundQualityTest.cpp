// Whole-engine quality: pitch accuracy, output length, transparency and the band split,
// measured on generated signals pushed through an instance the way a caller drives it.
#include "helpers/EngineDriver.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <tuple>

namespace
{
double centsBetween (double measured, double target)
{
    return 1200.0 * std::log2 (measured / target);
}

// ---------------------------------------------------------------------------------------
// Slowed down, a steady tone keeps its level. The tone's peak spans a few bins; stretching the
// engine's start-up silence set those bins to their analysed phases at different output times,
// so they partly cancelled for as long as the tone lasted (a quarter of the level at 25 %).
using SlowCase = std::tuple<double, double>; // speed percent, sine frequency

class SlowSpeeds : public ::testing::TestWithParam<SlowCase>
{};

TEST_P (SlowSpeeds, SteadyToneKeepsItsLevel)
{
    const auto [speedPercent, frequency] = GetParam();
    EngineDriver driver (44100, 1);
    ASSERT_EQ (driver.engine().setSpeedPercent ((float) speedPercent), 0);

    const auto input = TestSignals::sine (frequency, 44100, 44100); // amplitude from the helper
    const auto output = driver.processAll (input);
    const auto inputLevel = SignalMeasure::rms (input, 0, (int) input.size());
    const auto outputLevel = SignalMeasure::rms (output, (int) output.size() / 4, (int) output.size() / 2);

    // Within 2 dB: a slowed phase vocoder smears a little of the peak into its neighbours; the
    // partly cancelling peak lost 16 dB.
    EXPECT_GT (outputLevel, inputLevel * std::pow (10.0, -2.0 / 20.0)) << "input " << inputLevel;
}

INSTANTIATE_TEST_SUITE_P (SpeedsAndTones, SlowSpeeds,
                          ::testing::Combine (::testing::Values (25.0, 33.0, 50.0),
                                              ::testing::Values (441.0, 700.0, 2000.0)));

// ---------------------------------------------------------------------------------------
using PitchCase = std::tuple<int, double, int>; // sample rate, sine frequency, semitones

class PitchAccuracy : public ::testing::TestWithParam<PitchCase>
{};

TEST_P (PitchAccuracy, SteadySineLandsOnItsTransposedFrequency)
{
    const auto [sampleRate, frequency, semitones] = GetParam();
    EngineDriver driver (sampleRate, 1);
    ASSERT_EQ (driver.engine().setPitchSemitones ((float) semitones), 0);

    const auto output = driver.processAll (TestSignals::sine (frequency, sampleRate, sampleRate));
    const double target = frequency * driver.state().pitchRatio;
    // Skip the first 4096 frames (the onset of the tone), then a 0.37 s window.
    const double measured = SignalMeasure::peakFrequency (output, sampleRate, 4096, 16384, target * 0.8, target * 1.25);
    const double cents = centsBetween (measured, target);
    std::printf ("[measured] pitch %d Hz %.0f Hz %+d st: %.3f Hz, %+.3f cents\n", sampleRate, frequency, semitones,
                 measured, cents);

    // Phase propagation keeps a steady partial's frequency exactly on average; the measured
    // figures stay within a few hundredths of a cent. A wrong phase advance, hop or resampling
    // step shows as tens of cents or more. 1 cent leaves room for the measurement.
    EXPECT_NEAR (cents, 0.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P (SinesAndShifts, PitchAccuracy,
                          ::testing::Combine (::testing::Values (44100, 48000), ::testing::Values (300.0, 1000.0, 3000.0),
                                              ::testing::Values (-12, -5, 3, 7, 12)));

// ---------------------------------------------------------------------------------------
using LengthCase = std::tuple<double, double>; // speed percent, pitch percent

class OutputLength : public ::testing::TestWithParam<LengthCase>
{};

TEST_P (OutputLength, FlushedOutputIsTheInputDividedBySpeed)
{
    const auto [speedPercent, pitchPercent] = GetParam();
    constexpr int sampleRate = 44100, inputFrames = 30000;
    EngineDriver driver (sampleRate, 2);
    ASSERT_EQ (driver.engine().setSpeedPercent ((float) speedPercent), 0);
    ASSERT_EQ (driver.engine().setPitchPercent ((float) pitchPercent), 0);

    const auto output = driver.processAll (TestSignals::musicLike (sampleRate, inputFrames, 2));
    const double frames = (double) output.size() / 2.0;
    const double expected = inputFrames / (speedPercent * 0.01);
    std::printf ("[measured] length speed %.0f%% pitch %.0f%%: %.0f frames, expected %.1f, off by %+.1f\n",
                 speedPercent, pitchPercent, frames, expected, frames - expected);

    // Output exists only for pushed frames, so the count can be off by at most the
    // resampler's position within one hop of the stretched stream, which the writer reads
    // in steps of the pitch: hopSize / pitch output frames, plus one for its fractional
    // position.
    EXPECT_NEAR (frames, expected, driver.state().hopSize / (pitchPercent * 0.01) + 1.0);
}

INSTANTIATE_TEST_SUITE_P (SpeedsAndPitches, OutputLength,
                          ::testing::Combine (::testing::Values (25.0, 50.0, 80.0, 100.0, 150.0, 200.0, 400.0),
                                              ::testing::Values (50.0, 75.0, 100.0, 141.0, 200.0)));

// ---------------------------------------------------------------------------------------
TEST (Transparency, UnchangedSettingsGiveBackTheInput)
{
    constexpr int sampleRate = 44100, frames = 2 * sampleRate;
    const auto input = TestSignals::musicLike (sampleRate, frames, 2);
    EngineDriver driver (sampleRate, 2);

    const auto output = driver.processAll (input);

    ASSERT_EQ (output.size(), input.size());
    for (int ch = 0; ch < 2; ++ch)
    {
        const double snr = SignalMeasure::signalToNoiseDb (TestSignals::channel (input, 2, ch),
                                                           TestSignals::channel (output, 2, ch));
        std::printf ("[measured] transparency channel %d: SNR %.2f dB\n", ch, snr);
        // Measured 53.2 and 54.5 dB: what remains is the overlap-add ripple of the windows
        // and the two bands' crossover. A phase or alignment fault drops it near or below
        // 0 dB; a gain or crossover error of a few percent below 40 dB.
        EXPECT_GT (snr, 50.0) << "channel " << ch;
    }
}

// ---------------------------------------------------------------------------------------
struct BandSplitCase
{
    double frequency;
    bool bass; // which band must carry it
};

class BandSplit : public ::testing::TestWithParam<BandSplitCase>
{};

TEST_P (BandSplit, ASineIsCarriedByOneBandAlone)
{
    const auto c = GetParam();
    constexpr int sampleRate = 44100;
    EngineDriver driver (sampleRate, 1);
    auto& s = driver.state();
    const auto input = TestSignals::sine (c.frequency, sampleRate, sampleRate / 2);

    // Sum the energy of each band's synthesised frame over every step once the tone is in.
    double mainEnergy = 0.0, bassEnergy = 0.0;
    std::vector<float> output;
    size_t position = 0;
    for (int step = 0; driver.step (input, position, output); ++step)
    {
        if (step < 8)
            continue;
        for (int j = 0; j < s.fftSize; ++j)
            mainEnergy += (double) s.fhtBuff2[0][j] * s.fhtBuff2[0][j];
        for (int j = 0; j < s.bassFftSize; ++j)
            bassEnergy += (double) s.bassBuff3[0][j] * s.bassBuff3[0][j];
    }

    const double otherBandDb = c.bass ? 10.0 * std::log10 (mainEnergy / bassEnergy)
                                      : 10.0 * std::log10 (bassEnergy / mainEnergy);
    std::printf ("[measured] band split %.0f Hz: other band at %.1f dB\n", c.frequency, otherBandDb);
    // Measured -70 dB (100 Hz) and -61 dB (2 kHz): only window leakage reaches the other
    // band. A wrong crossover weight or a band that ignores its weights puts it within a
    // few dB.
    EXPECT_LT (otherBandDb, -50.0);
}

INSTANTIATE_TEST_SUITE_P (Frequencies, BandSplit,
                          ::testing::Values (BandSplitCase { 100.0, true }, BandSplitCase { 2000.0, false }));
}
