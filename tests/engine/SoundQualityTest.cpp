// Whole-engine quality: pitch accuracy, output length, transparency and the band split,
// measured on generated signals pushed through an instance the way a caller drives it.
#include "helpers/EngineDriver.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// A held note that starts after silence keeps its level at any stretch. Bins of one partial
// that restarted their phases at different frames (the note's onset seen by some of them one
// frame later, or a slowed frame repeated) used to keep cancelling each other for as long as
// the note lasted: 440 Hz lost 11.7 dB at 25 % and 8.3 dB at 33 %, 1050 Hz at +2 semitones in
// a 48 kHz file 9 dB; and the closing frame of a group (speeds above the pitch) was added with
// a gain that lifted steady notes 2.3 dB at 200 %. A note in the crossover, where both bands
// carry it, was restarted by each band at its own onset frame and cancelled itself at any
// stretch but 1 (1050 Hz at 48 kHz: 8.4 dB low at pitch -7, 7.4 dB at 150 %).
struct HeldNoteCase
{
    int sampleRate;
    double frequency, speedPercent, semitones;
};

class HeldNote : public ::testing::TestWithParam<HeldNoteCase>
{};

TEST_P (HeldNote, KeepsTheInputLevelAfterSilence)
{
    const auto c = GetParam();
    EngineDriver driver (c.sampleRate, 1);
    ASSERT_EQ (driver.engine().setSpeedPercent ((float) c.speedPercent), 0);
    ASSERT_EQ (driver.engine().setPitchSemitones ((float) c.semitones), 0);
    std::vector<float> input ((size_t) c.sampleRate / 2, 0.0f);
    const auto tone = TestSignals::sine (c.frequency, c.sampleRate, 2 * c.sampleRate, 0.3f);
    input.insert (input.end(), tone.begin(), tone.end());

    const auto output = driver.processAll (input);
    // The steady middle of the note in the output: its second quarter to its third.
    const double factor = 100.0 / c.speedPercent;
    const int noteStart = (int) (0.5 * c.sampleRate * factor), noteLength = (int) (2.0 * c.sampleRate * factor);
    const double level = SignalMeasure::rms (output, noteStart + noteLength / 4, noteLength / 2);
    const double db = 20.0 * std::log10 (level / SignalMeasure::rms (tone, 0, (int) tone.size()));
    std::printf ("[measured] held note %.0f Hz at %d Hz, speed %.0f%%, %+.0f st: %+.2f dB\n", c.frequency, c.sampleRate,
                 c.speedPercent, c.semitones, db);
    // Measured within 0.1 dB everywhere; 0.5 dB leaves room for the window ripple of other
    // tones and still catches the cancelling bins (1.6 dB at 50 %, up to 12 dB) and the lift.
    EXPECT_NEAR (db, 0.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P (
    SpeedsAndShifts, HeldNote,
    ::testing::Values (HeldNoteCase { 44100, 440.0, 25.0, 0.0 }, HeldNoteCase { 44100, 440.0, 33.0, 0.0 },
                       HeldNoteCase { 44100, 660.0, 50.0, 0.0 }, HeldNoteCase { 44100, 440.0, 75.0, 0.0 },
                       HeldNoteCase { 44100, 440.0, 150.0, 0.0 }, HeldNoteCase { 44100, 440.0, 200.0, 0.0 },
                       HeldNoteCase { 44100, 440.0, 400.0, 0.0 }, HeldNoteCase { 48000, 1050.0, 100.0, 2.0 },
                       HeldNoteCase { 48000, 1000.0, 100.0, 2.0 }, HeldNoteCase { 44100, 1050.0, 100.0, -7.0 },
                       HeldNoteCase { 44100, 700.0, 100.0, 12.0 }, HeldNoteCase { 48000, 440.0, 50.0, -3.0 },
                       HeldNoteCase { 48000, 1050.0, 100.0, -7.0 }, HeldNoteCase { 48000, 1050.0, 150.0, 0.0 },
                       HeldNoteCase { 44100, 1000.0, 100.0, -12.0 }));

// ---------------------------------------------------------------------------------------
// An offset stays at 0 Hz. The lowest bin holds the DC term with the Nyquist term beside it;
// turned like the bins of the partial above it, or by its own measured advance on every hop
// that repeats a slowed frame, the offset sounded as a whistle at the Nyquist frequency
// (18.5 kHz at pitch -3: -52 dBFS in slowed speech; here -78 dB at 50 %, -60 dB at 25 %).
using OffsetCase = std::tuple<double, double>; // speed percent, semitones (at most 0)

class DcOffset : public ::testing::TestWithParam<OffsetCase>
{};

TEST_P (DcOffset, GivesNothingAtTheNyquistFrequency)
{
    const auto [speedPercent, semitones] = GetParam();
    constexpr int rate = 44100;
    EngineDriver driver (rate, 1);
    ASSERT_EQ (driver.engine().setSpeedPercent ((float) speedPercent), 0);
    ASSERT_EQ (driver.engine().setPitchSemitones ((float) semitones), 0);
    auto input = TestSignals::sine (110.0, rate, 2 * rate, 0.3f);
    for (auto& x : input)
        x += 0.2f;

    const auto output = driver.processAll (input);
    constexpr int fftSize = 16384;
    const auto spectrum = SignalMeasure::magnitudeSpectrum (output, (int) output.size() / 2 - fftSize / 2, fftSize,
                                                            fftSize);
    const double binHz = (double) rate / fftSize;
    const double nyquist = 0.5 * rate * std::pow (2.0, semitones / 12.0);
    double tone = 0.0, whistle = 0.0;
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        const double hz = (double) k * binHz;
        if (hz > 50.0 && hz < 1000.0)
            tone = std::max (tone, spectrum[k]);
        if (hz > nyquist - 500.0 && hz < nyquist + 100.0)
            whistle = std::max (whistle, spectrum[k]);
    }
    const double db = 20.0 * std::log10 (whistle / tone);
    std::printf ("[measured] offset at %.0f%%, %+.0f st: %.1f dB at the Nyquist frequency\n", speedPercent, semitones,
                 db);
    // Measured below -128 dB; the leaking offset stood 60 to 78 dB below the tone.
    EXPECT_LT (db, -100.0);
}

INSTANTIATE_TEST_SUITE_P (SpeedsAndShifts, DcOffset,
                          ::testing::Values (OffsetCase { 50.0, -3.0 }, OffsetCase { 25.0, 0.0 },
                                             OffsetCase { 100.0, -5.0 }));

// ---------------------------------------------------------------------------------------
// A click after silence stays one click when slowed down: a frame that several output hops
// repeat used to sound it once per hop and again a window later, and to place it by where it
// first entered the window rather than by its time (at 50 %: spread over 14 ms with an echo at
// -4 dB; at 25 %: 37 ms, -4 dB, 14 ms early).
class SlowedClick : public ::testing::TestWithParam<double> // speed percent
{};

TEST_P (SlowedClick, StaysOneSharpClickOnTime)
{
    const double speedPercent = GetParam();
    constexpr int sampleRate = 44100;
    EngineDriver driver (sampleRate, 1);
    ASSERT_EQ (driver.engine().setSpeedPercent ((float) speedPercent), 0);
    // 3 ms of noise struck at once and dying away, 1 s in.
    std::vector<float> input ((size_t) (2.5 * sampleRate), 0.0f);
    const auto noise = TestSignals::noise (132, 0.9f, 3);
    for (int k = 0; k < 132; ++k)
        input[(size_t) (sampleRate + k)] = noise[(size_t) k] * (float) std::exp (-k / (0.00072 * sampleRate));

    const auto output = driver.processAll (input);
    // The 1 ms energy envelope of the first differences (the top of the spectrum, where the
    // click stands out), in steps of a quarter millisecond.
    const int width = sampleRate / 1000, step = width / 4;
    std::vector<double> envelope;
    for (size_t start = 1; start + (size_t) width < output.size(); start += (size_t) step)
    {
        double e = 1e-20;
        for (size_t k = start; k < start + (size_t) width; ++k)
            e += (double) (output[k] - output[k - 1]) * (output[k] - output[k - 1]);
        envelope.push_back (10.0 * std::log10 (e));
    }
    const size_t peak = (size_t) (std::max_element (envelope.begin(), envelope.end()) - envelope.begin());
    size_t first = peak, last = peak;
    double echo = -300.0;
    for (size_t i = 0; i < envelope.size(); ++i)
    {
        if (envelope[i] >= envelope[peak] - 10.0)
        {
            first = std::min (first, i);
            last = std::max (last, i);
        }
        if ((i > peak ? i - peak : peak - i) * step > (size_t) (3 * width))
            echo = std::max (echo, envelope[i] - envelope[peak]);
    }
    const double spanMs = (double) (last - first) * step * 1000.0 / sampleRate + 1.0;
    const double timingMs = ((double) (first * step) / sampleRate - 100.0 / speedPercent) * 1000.0;
    std::printf ("[measured] click at %.0f%%: span %.1f ms, echo %.1f dB, timing %+.1f ms\n", speedPercent, spanMs,
                 echo, timingMs);
    // Measured 2.5 to 2.7 ms and -28 to -29 dB at every speed, timing -2.3 / +0.6 / +0.4 ms at
    // 50 / 33 / 25 %. The span and echo bounds catch a click sounded again by the repeats
    // (within 10 dB). The hold counts whole output hops, so the click may land half a hop
    // (2.9 ms) either side of its time, and the attack is found to a block (0.7 ms); 4 ms
    // catches a hold that misses the stretch already owed or the frames' anchor (the click
    // was 8.3 / 5.2 / 17.1 ms early) and one that is left out.
    EXPECT_LT (spanMs, 5.0);
    EXPECT_LT (echo, -22.0);
    EXPECT_NEAR (timingMs, 0.0, 4.0);
}

INSTANTIATE_TEST_SUITE_P (Speeds, SlowedClick, ::testing::Values (50.0, 33.0, 25.0));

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
