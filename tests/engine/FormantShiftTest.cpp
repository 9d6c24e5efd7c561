// Formant shift on a synthetic vowel: the envelope moves, the partials stay.
#include "helpers/EngineDriver.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr int sampleRate = 44100;
constexpr double f0 = 100.0; // a period of exactly 441 samples
constexpr int measureStart = 4096, measureLength = 32768;

std::vector<float> vowelInput()
{
    // An open vowel: three resonances with speech-like bandwidths.
    return TestSignals::vowel (f0, sampleRate, sampleRate, { { 700.0, 120.0 }, { 1800.0, 144.0 }, { 3000.0, 180.0 } });
}

std::vector<float> process (const std::function<void (Velmar&)>& configure, const std::vector<float>& input)
{
    EngineDriver driver (sampleRate, 1);
    configure (driver.engine());
    return driver.processAll (input);
}

struct ShiftCase
{
    float formantSemitones, pitchSemitones;
};

class FormantEnvelope : public ::testing::TestWithParam<ShiftCase>
{};

TEST_P (FormantEnvelope, MovesByFormantPlusPitch)
{
    const auto c = GetParam();
    const auto input = vowelInput();
    const auto output = process (
        [&] (Velmar& v)
        {
        v.setFormantSemitones (c.formantSemitones);
        v.setPitchSemitones (c.pitchSemitones);
        },
        input);

    const double pitchRatio = std::pow (2.0, c.pitchSemitones / 12.0);
    const double expected = std::pow (2.0, (c.formantSemitones + c.pitchSemitones) / 12.0);
    // The first two resonances: 300 Hz to 3 kHz of the input.
    const double scale = SignalMeasure::envelopeScale (input, f0, output, f0 * pitchRatio, sampleRate, measureStart,
                                                       measureLength, 300.0, 3000.0);
    std::printf ("[measured] formant %+.0f pitch %+.0f: envelope scaled by %.3f, expected %.3f (%+.1f %%)\n",
                 c.formantSemitones, c.pitchSemitones, scale, expected, 100.0 * (scale / expected - 1.0));

    // Measured within 2.5 %: the engine shifts a smoothed envelope, so the narrow resonance
    // peaks keep a little of their old place. 5 % still tells every case from its
    // neighbours (a semitone is 6 %) and from an unshifted or pitch-following envelope.
    EXPECT_NEAR (scale / expected, 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P (Shifts, FormantEnvelope,
                          ::testing::Values (ShiftCase { 12.0f, 0.0f },  // up an octave
                                             ShiftCase { -12.0f, 0.0f }, // down an octave
                                             ShiftCase { -7.0f, 7.0f },  // formant against pitch: the envelope stays
                                             ShiftCase { 5.0f, -5.0f },
                                             ShiftCase { 0.0f, 7.0f })); // formant 0: the envelope follows the pitch

TEST (FormantShift, PartialsStayWhereTheyWere)
{
    const auto output = process ([] (Velmar& v) { v.setFormantSemitones (12.0f); }, vowelInput());

    for (double partial : { 300.0, 1000.0, 2200.0 })
    {
        const double measured = SignalMeasure::peakFrequency (output, sampleRate, measureStart, measureLength,
                                                              partial - 30.0, partial + 30.0);
        std::printf ("[measured] formant +12: partial %.0f Hz at %.3f Hz\n", partial, measured);
        // 1e-4: a hundredth of the spacing of the partials; a formant shift that
        // resampled would move them by 100 %.
        EXPECT_NEAR (measured, partial, partial * 1e-4) << "partials must not move";
    }
}

TEST (FormantShift, StrongDownwardShiftKeepsTheBassBandsShare)
{
    // Formant -24 reads the envelope four times higher: the 3000 Hz resonance lands near
    // 750 Hz, which only the bass band carries. Those bass bins read main-envelope bins far
    // beyond the bass band's own width and must get the envelope there, not the floor.
    const auto output = process ([] (Velmar& v) { v.setFormantSemitones (-24.0f); }, vowelInput());

    const double level = SignalMeasure::harmonicLevelDb (output, sampleRate, measureStart, measureLength, f0, 700.0,
                                                         4000.0);
    std::printf ("[measured] formant -24: harmonic at 700 Hz %.1f dB below the strongest\n", -level);
    // The shifted resonance keeps it within about 10 dB of the strongest; the floor of 0.01
    // would put it some 40 dB lower.
    EXPECT_GT (level, -20.0);
}

struct NeutralCase
{
    const char* name;
    std::function<void (Velmar&)> configure;
};

class NeutralFormant : public ::testing::TestWithParam<NeutralCase>
{};

TEST_P (NeutralFormant, OutputIsIdenticalToAnInstanceNeverShifted)
{
    const auto input = vowelInput();
    const auto reference = process ([] (Velmar& v) { v.setPitchSemitones (3.0f); }, input);
    const auto output = process (
        [&] (Velmar& v)
        {
        v.setPitchSemitones (3.0f);
        GetParam().configure (v);
        },
        input);
    ASSERT_EQ (output.size(), reference.size());
    EXPECT_TRUE (output == reference) << "sample for sample";
}

INSTANTIATE_TEST_SUITE_P (
    Settings, NeutralFormant,
    ::testing::Values (NeutralCase { "ZeroSemitones", [] (Velmar& v) { v.setFormantSemitones (0.0f); } },
                       NeutralCase { "BackToZero", [] (Velmar& v)
                                     {
    v.setFormantSemitones (5.0f);
    v.setFormantSemitones (0.0f);
                                    } },
                       NeutralCase { "HundredPercent", [] (Velmar& v) { v.setFormantPercent (100.0f); } }),
    [] (const auto& info) { return std::string (info.param.name); });
}
