// The part: what sits at one place of the stereo image is kept or removed, at any speed, pitch and
// formant; "all" leaves the engine exactly as it was; the band focus cuts gently outside its band.
#include "helpers/EngineDriver.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr int frames = 3 * sampleRate;
constexpr double pi = 3.14159265358979;

// A steady tone placed at a position between the speakers (-1 left ... +1 right).
struct PlacedTone
{
    double hz;
    double position;
};

// Constant-power panning, the law the engine's estimate assumes.
std::vector<float> stereoMix (const std::vector<PlacedTone>& tones)
{
    std::vector<float> mix ((size_t) frames * 2, 0.0f);
    for (const auto& tone : tones)
    {
        const double angle = (tone.position + 1.0) * pi / 4.0;
        const auto placed = TestSignals::interleave (TestSignals::sine (tone.hz, sampleRate, frames, 0.2f),
                                                     { (float) std::cos (angle), (float) std::sin (angle) });
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += placed[i];
    }
    return mix;
}

// Level in dB of the strongest bin within 1 % of `hz`, in a stretch of the steady middle (the
// engine's delay and the fades at both ends lie outside it).
double toneLevelDb (const std::vector<float>& mono, double hz, double speed)
{
    constexpr int fftSize = 32768;
    const int start = (int) (0.8 * sampleRate / speed);
    const auto spectrum = SignalMeasure::magnitudeSpectrum (mono, start, fftSize, fftSize);
    const double binHz = (double) sampleRate / fftSize;
    double peak = 1e-12;
    for (int k = (int) (hz * 0.99 / binHz); k <= (int) (hz * 1.01 / binHz) + 1; ++k)
        peak = std::max (peak, spectrum[(size_t) k]);
    return 20.0 * std::log10 (peak);
}

struct Settings
{
    float speedPercent = 100.0f, pitchSemitones = 0.0f, formantSemitones = 0.0f;
};

std::vector<float> render (const std::vector<float>& input, const VelmarPart& part, const Settings& settings,
                           float focusLow = 0.0f, float focusHigh = VelmarLimits::highestBandHz)
{
    EngineDriver driver (sampleRate, 2);
    driver.engine().setSpeedPercent (settings.speedPercent);
    driver.engine().setPitchSemitones (settings.pitchSemitones);
    driver.engine().setFormantSemitones (settings.formantSemitones);
    EXPECT_EQ (setVelmarPart (&driver.engine(), part), VelmarStatus::ok);
    EXPECT_EQ (setVelmarFocus (&driver.engine(), focusLow, focusHigh), VelmarStatus::ok);
    return driver.processAll (input);
}

VelmarPart partOf (int choice, float position = 0.0f, float lowHz = 0.0f, float highHz = VelmarLimits::highestBandHz)
{
    VelmarPart part;
    part.part = choice;
    part.position = position;
    part.bandLowHz = lowHz;
    part.bandHighHz = highHz;
    return part;
}

// How a tone's level changes from the engine at "all" to the engine with the part, per channel
// (a channel where the tone is absent is skipped: its level is the floor of both).
struct ToneChange
{
    double leftDb, rightDb;
};

ToneChange changeOf (const std::vector<float>& whole, const std::vector<float>& parted, const PlacedTone& tone,
                     const Settings& settings)
{
    const double speed = settings.speedPercent / 100.0;
    const double hz = tone.hz * std::pow (2.0, settings.pitchSemitones / 12.0);
    ToneChange change {};
    for (int ch = 0; ch < 2; ++ch)
    {
        const double before = toneLevelDb (TestSignals::channel (whole, 2, ch), hz, speed);
        const double after = toneLevelDb (TestSignals::channel (parted, 2, ch), hz, speed);
        (ch == 0 ? change.leftDb : change.rightDb) = after - before;
    }
    return change;
}

// The tone's loudest channel: where a pure left or right source is measured.
double mainChange (const ToneChange& change, const PlacedTone& tone)
{
    return tone.position < 0.0   ? change.leftDb
           : tone.position > 0.0 ? change.rightDb
                                 : std::max (change.leftDb, change.rightDb);
}

const PlacedTone pureLeft { 330.0, -1.0 }, centre { 550.0, 0.0 }, pureRight { 770.0, 1.0 }, halfLeft { 1210.0, -0.5 };
const std::vector<PlacedTone> placedTones { pureLeft, centre, pureRight, halfLeft };

struct PartCase
{
    std::string name;
    VelmarPart part;
    Settings settings;
    std::vector<bool> kept; // per tone of placedTones
};

class PartKeepsItsPlace : public ::testing::TestWithParam<PartCase>
{};

// Separate tones share no bin, so each one is wholly at its place. A kept tone keeps its level in
// the whole mix at the same settings within 1 dB in both channels (more would be a mask that leaks
// into what it keeps, moves a source, or a formant envelope taken from what remains instead of
// the whole input); a removed one falls at least 30 dB (less would be a window that misses its place).
TEST_P (PartKeepsItsPlace, KeepsWhatSitsInsideAndRemovesTheRest)
{
    const auto& c = GetParam();
    const auto input = stereoMix (placedTones);
    const auto whole = render (input, partOf (PartChoice::all), c.settings);
    const auto parted = render (input, c.part, c.settings);

    for (size_t i = 0; i < placedTones.size(); ++i)
    {
        const auto& tone = placedTones[i];
        const auto change = changeOf (whole, parted, tone, c.settings);
        if (c.kept[i])
        {
            EXPECT_NEAR (mainChange (change, tone), 0.0, 1.0) << tone.hz << " Hz";
            if (tone.position > -1.0 && tone.position < 1.0)
            {
                EXPECT_NEAR (change.leftDb - change.rightDb, 0.0, 1.0) << tone.hz << " Hz keeps its place";
            }
        }
        else
        {
            EXPECT_LT (mainChange (change, tone), -30.0) << tone.hz << " Hz";
        }
    }
}

const Settings plain {}, slowLowFormants { 50.0f, -5.0f, 3.0f };

INSTANTIATE_TEST_SUITE_P (
    Parts, PartKeepsItsPlace,
    ::testing::Values (
        PartCase { "Sides", partOf (PartChoice::sides), plain, { true, false, true, true } },
        PartCase { "Centre", partOf (PartChoice::centre), plain, { false, true, false, false } },
        PartCase { "PureLeft", partOf (PartChoice::position, -1.0f), plain, { true, false, false, false } },
        PartCase { "PureRight", partOf (PartChoice::position, 1.0f), plain, { false, false, true, false } },
        PartCase { "HalfLeft", partOf (PartChoice::position, -0.5f), plain, { false, false, false, true } },
        PartCase { "SidesSlowLowFormants", partOf (PartChoice::sides), slowLowFormants, { true, false, true, true } },
        PartCase { "PureLeftSlowLowFormants",
                   partOf (PartChoice::position, -1.0f),
                   slowLowFormants,
                   { true, false, false, false } }),
    [] (const auto& info) { return info.param.name; });

// The band: the voice's band (120 to 9000 Hz) takes the centre's middle and leaves its bass and its
// top, where the part does not act. Each side of the band's edges by more than the smoothing.
TEST (PartBand, ActsOnlyWithinItsBand)
{
    const std::vector<PlacedTone> centreTones { { 70.0, 0.0 }, { 1000.0, 0.0 }, { 12000.0, 0.0 } };
    const auto input = stereoMix (centreTones);
    const auto whole = render (input, partOf (PartChoice::all), plain);
    const auto parted = render (input, partOf (PartChoice::sides, 0.0f, 120.0f, 9000.0f), plain);

    EXPECT_NEAR (mainChange (changeOf (whole, parted, centreTones[0], plain), centreTones[0]), 0.0, 1.0);
    EXPECT_LT (mainChange (changeOf (whole, parted, centreTones[1], plain), centreTones[1]), -30.0);
    EXPECT_NEAR (mainChange (changeOf (whole, parted, centreTones[2], plain), centreTones[2]), 0.0, 1.0);
}

// Identical channels are all centre: "sides" leaves (almost) nothing, "centre" everything. Out of
// phase channels sit at no place between the speakers: "centre" takes them out, "sides" keeps them.
TEST (PartWithoutStereoImage, IdenticalChannelsAreCentreAndOutOfPhaseChannelsAreNoPlace)
{
    const auto tone = TestSignals::sine (440.0, sampleRate, frames, 0.3f);
    const auto identical = TestSignals::interleave (tone, { 1.0f, 1.0f });
    const auto outOfPhase = TestSignals::interleave (tone, { 1.0f, -1.0f });
    const PlacedTone measured { 440.0, 0.0 };

    const auto changeFor = [&] (const std::vector<float>& input, int choice)
    {
        return mainChange (changeOf (render (input, partOf (PartChoice::all), plain),
                                     render (input, partOf (choice), plain), measured, plain),
                           measured);
    };
    EXPECT_LT (changeFor (identical, PartChoice::sides), -30.0);
    EXPECT_NEAR (changeFor (identical, PartChoice::centre), 0.0, 1.0);
    EXPECT_LT (changeFor (outOfPhase, PartChoice::centre), -30.0);
    EXPECT_NEAR (changeFor (outOfPhase, PartChoice::sides), 0.0, 1.0);
}

TEST (PartWithoutStereoImage, OneChannelAndManyChannelsRefuseAPartButTakeAll)
{
    for (const int channels : { 1, 3, 8 })
    {
        EngineDriver driver (sampleRate, channels);
        EXPECT_EQ (setVelmarPart (&driver.engine(), partOf (PartChoice::sides)), VelmarStatus::incorrectChannelCount)
            << channels;
        EXPECT_EQ (setVelmarPart (&driver.engine(), partOf (PartChoice::all)), VelmarStatus::ok) << channels;
    }
}

struct RefusedPart
{
    std::string name;
    VelmarPart part;
};

class PartSetter : public ::testing::TestWithParam<RefusedPart>
{};

TEST_P (PartSetter, RefusesValuesOutOfRangeAndKeepsTheLastPart)
{
    EngineDriver driver (sampleRate, 2);
    const auto centrePart = partOf (PartChoice::centre);
    ASSERT_EQ (setVelmarPart (&driver.engine(), centrePart), VelmarStatus::ok);
    EXPECT_EQ (setVelmarPart (&driver.engine(), GetParam().part), VelmarStatus::valueOutOfRange);
    EXPECT_EQ (driver.state().part.part, PartChoice::centre);
}

VelmarPart changed (VelmarPart part, float VelmarPart::*field, float value)
{
    part.*field = value;
    return part;
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const VelmarPart positionPart = partOf (PartChoice::position);

INSTANTIATE_TEST_SUITE_P (
    Values, PartSetter,
    ::testing::Values (RefusedPart { "UnknownPart", partOf (7) },
                       RefusedPart { "PositionBeyondRight", changed (positionPart, &VelmarPart::position, 1.5f) },
                       RefusedPart { "PositionNaN", changed (positionPart, &VelmarPart::position, notANumber) },
                       RefusedPart { "WidthTooNarrow", changed (positionPart, &VelmarPart::width, 0.01f) },
                       RefusedPart { "WidthTooWide", changed (positionPart, &VelmarPart::width, 1.5f) },
                       RefusedPart { "AmountAboveAll", changed (positionPart, &VelmarPart::amount, 1.1f) },
                       RefusedPart { "BandUpsideDown", partOf (PartChoice::sides, 0.0f, 9000.0f, 120.0f) },
                       RefusedPart { "BandBelowZero", partOf (PartChoice::sides, 0.0f, -5.0f, 120.0f) }),
    [] (const auto& info) { return info.param.name; });

// "all" is the engine as it was: an engine that ran a part and was reset to "all" renders bit for
// bit what an engine never given a part renders, at each kind of setting.
class PartAll : public ::testing::TestWithParam<Settings>
{};

TEST_P (PartAll, IsBitForBitTheEngineWithoutAPart)
{
    const auto settings = GetParam();
    const auto input = TestSignals::musicLike (sampleRate, sampleRate, 2);

    EngineDriver untouched (sampleRate, 2);
    untouched.engine().setSpeedPercent (settings.speedPercent);
    untouched.engine().setPitchSemitones (settings.pitchSemitones);
    untouched.engine().setFormantSemitones (settings.formantSemitones);
    const auto expected = untouched.processAll (input);

    EngineDriver used (sampleRate, 2);
    used.engine().setSpeedPercent (settings.speedPercent);
    used.engine().setPitchSemitones (settings.pitchSemitones);
    used.engine().setFormantSemitones (settings.formantSemitones);
    ASSERT_EQ (setVelmarPart (&used.engine(), partOf (PartChoice::position, 0.5f)), VelmarStatus::ok);
    ASSERT_EQ (setVelmarFocus (&used.engine(), 300.0f, 3000.0f), VelmarStatus::ok);
    const auto withPart = used.processAll (input);
    ASSERT_NE (withPart, expected) << "the part must have acted before it is taken back";

    used.engine().reset();
    ASSERT_EQ (setVelmarPart (&used.engine(), partOf (PartChoice::all)), VelmarStatus::ok);
    ASSERT_EQ (setVelmarFocus (&used.engine(), 0.0f, VelmarLimits::highestBandHz), VelmarStatus::ok);
    EXPECT_EQ (used.processAll (input), expected);
}

INSTANTIATE_TEST_SUITE_P (Settings, PartAll,
                          ::testing::Values (Settings {}, Settings { 50.0f, -5.0f, 3.0f },
                                             Settings { 25.0f, 0.0f, 0.0f }, Settings { 180.0f, 7.0f, 0.0f }));

// The band focus is a two-pole (12 dB per octave) cut: -3 dB at its cut frequency, some 12 dB an
// octave past it, nothing well inside. 1 dB of margin: the engine's bins and windows smear a tone's
// level by a fraction of a dB; a one-pole or four-pole cut misses by 6 dB.
struct FocusCase
{
    double hz;
    double expectedDb;
};

class BandFocus : public ::testing::TestWithParam<FocusCase>
{};

TEST_P (BandFocus, CutsGentlyOutsideItsBand)
{
    const auto c = GetParam();
    const PlacedTone tone { c.hz, 0.3 };
    const auto input = stereoMix ({ tone });
    const auto whole = render (input, partOf (PartChoice::all), plain);
    const auto focused = render (input, partOf (PartChoice::all), plain, 400.0f, 4000.0f);
    EXPECT_NEAR (mainChange (changeOf (whole, focused, tone, plain), tone), c.expectedDb, 1.0) << c.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Frequencies, BandFocus,
                          ::testing::Values (FocusCase { 200.0, -12.3 }, FocusCase { 400.0, -3.0 },
                                             FocusCase { 1265.0, -0.1 }, FocusCase { 4000.0, -3.0 },
                                             FocusCase { 8000.0, -12.3 }));

// Hostile input with every part: finite, and never louder than the engine's own output at "all"
// by more than 1 dB (the part only takes away; a gain above 1 anywhere would show here).
class PartOnHostileInput : public ::testing::TestWithParam<int>
{};

TEST_P (PartOnHostileInput, StaysFiniteAndNoLouderThanTheWhole)
{
    const auto noise = TestSignals::noise (sampleRate, 1.0f, 7);
    std::vector<float> extreme ((size_t) sampleRate * 2);
    for (size_t i = 0; i < extreme.size(); ++i)
        extreme[i] = (i / 7) % 2 == 0 ? VelmarLimits::maxInputMagnitude : -VelmarLimits::maxInputMagnitude;
    const std::vector<std::vector<float>> inputs { std::vector<float> ((size_t) sampleRate * 2, 0.0f),
                                                   TestSignals::interleave (noise, { 1.0f, 1.0f }),
                                                   TestSignals::interleave (noise, { 1.0f, -1.0f }),
                                                   TestSignals::musicLike (sampleRate, sampleRate, 2), extreme };

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto whole = render (inputs[i], partOf (PartChoice::all), plain);
        const auto parted = render (inputs[i], partOf (GetParam(), 0.7f), plain, 100.0f, 8000.0f);
        float wholePeak = 0.0f, partPeak = 0.0f;
        for (const float v : whole)
            wholePeak = std::max (wholePeak, std::abs (v));
        for (const float v : parted)
        {
            ASSERT_TRUE (std::isfinite (v)) << "input " << i;
            partPeak = std::max (partPeak, std::abs (v));
        }
        EXPECT_LE (partPeak, wholePeak * 1.122f + 1e-6f) << "input " << i; // 1 dB
    }
}

INSTANTIATE_TEST_SUITE_P (Parts, PartOnHostileInput,
                          ::testing::Values (PartChoice::sides, PartChoice::centre, PartChoice::position));
} // namespace
