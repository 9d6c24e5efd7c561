// The five parameter setters: ranges, the factors they set, and the last-value rules.
#include "EngineState.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A quiet NaN is passed to every setter. The cases below expect the semitone and speed setters to
// return 0 and leave their factor at 1, and expect both percent setters to refuse it with -9995.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Each test builds its own instance at 44100 Hz and two channels, so every factor starts at its
// default of 1 and nothing carries over between cases.
struct Fixture
{
    Fixture() { EXPECT_EQ (createVelmar (&handle, 44100, 2), VelmarStatus::ok); }
    ~Fixture() { destroyVelmar (&handle); }
    // Reaches the engine state through the handle's instance pointer, so tests can read factors
    // directly and also plant values in them.
    EngineState& state() { return *handle->instance; }
    Velmar* handle = nullptr;
};

using Setter = int (Velmar::*) (float);

// One row of the range table: a setter called through a member pointer, its input, the status it
// must return, and which state field must hold which value afterwards.
struct SetterCase
{
    const char* name;
    Setter setter;
    float value;
    int status;
    float EngineState::*factor;
    float expected; // the factor afterwards; unchanged defaults are 1
};

class SetterCases : public ::testing::TestWithParam<SetterCase>
{};

TEST_P (SetterCases, SetTheFactorOrRefuseWithoutChange)
{
    const auto c = GetParam();
    Fixture f;
    // Calls the setter through its member pointer on the handle. The status is compared as a plain
    // int, so 0 and the refusal code share one column.
    EXPECT_EQ ((f.handle->*c.setter) (c.value), c.status);
    // exp in single precision: a few ulps around the exact power of two.
    EXPECT_NEAR (f.state().*c.factor, c.expected, 4e-7f * c.expected);

    // Whatever one setter does, the other factors keep their defaults.
    for (auto other : { &EngineState::speed, &EngineState::pitchRatio, &EngineState::formantFactor })
    {
        // Member pointers compare equal only for the same field, so the field under test is
        // skipped. The other two must still be exactly 1; for example, a pitch case leaves speed
        // and formantFactor untouched.
        if (other != c.factor)
        {
            EXPECT_EQ (f.state().*other, 1.0f);
        }
    }
}

// Worked values: pitch is 2^(st/12), so 12 gives 2 and -24 gives 0.25. Formant takes the opposite
// power, so 12 gives 0.5 and -12 gives 2. Percent setters divide by 100, so speed 800 gives 8 and
// 0.001 gives 0.00001, and formant 200 % gives 0.5. Accepted spans shown: pitch from -24 to 24
// semitones or 25 to 400 %, speed above 0 up to 800 %.
INSTANTIATE_TEST_SUITE_P (
    RangesAndFactors, SetterCases,
    ::testing::Values (
        SetterCase { "pitchSt12", &Velmar::setPitchSemitones, 12.0f, 0, &EngineState::pitchRatio, 2.0f },
        SetterCase { "pitchStMinus24", &Velmar::setPitchSemitones, -24.0f, 0, &EngineState::pitchRatio, 0.25f },
        SetterCase { "pitchSt24", &Velmar::setPitchSemitones, 24.0f, 0, &EngineState::pitchRatio, 4.0f },
        SetterCase { "pitchSt24_5", &Velmar::setPitchSemitones, 24.5f, -9995, &EngineState::pitchRatio, 1.0f },
        SetterCase { "pitchStBelow", &Velmar::setPitchSemitones, -24.01f, -9995, &EngineState::pitchRatio, 1.0f },
        SetterCase { "pitchStNaN", &Velmar::setPitchSemitones, nan, 0, &EngineState::pitchRatio, 1.0f },
        SetterCase { "pitchPct200", &Velmar::setPitchPercent, 200.0f, 0, &EngineState::pitchRatio, 2.0f },
        SetterCase { "pitchPct25", &Velmar::setPitchPercent, 25.0f, 0, &EngineState::pitchRatio, 0.25f },
        SetterCase { "pitchPct400", &Velmar::setPitchPercent, 400.0f, 0, &EngineState::pitchRatio, 4.0f },
        SetterCase { "pitchPctBelow", &Velmar::setPitchPercent, 24.99f, -9995, &EngineState::pitchRatio, 1.0f },
        SetterCase { "pitchPctAbove", &Velmar::setPitchPercent, 400.01f, -9995, &EngineState::pitchRatio, 1.0f },
        SetterCase { "pitchPctNaN", &Velmar::setPitchPercent, nan, -9995, &EngineState::pitchRatio, 1.0f },
        SetterCase { "formantSt12", &Velmar::setFormantSemitones, 12.0f, 0, &EngineState::formantFactor, 0.5f },
        SetterCase { "formantStMinus12", &Velmar::setFormantSemitones, -12.0f, 0, &EngineState::formantFactor, 2.0f },
        SetterCase { "formantStAbove", &Velmar::setFormantSemitones, 25.0f, -9995, &EngineState::formantFactor, 1.0f },
        SetterCase { "formantStNaN", &Velmar::setFormantSemitones, nan, 0, &EngineState::formantFactor, 1.0f },
        SetterCase { "formantPct200", &Velmar::setFormantPercent, 200.0f, 0, &EngineState::formantFactor, 0.5f },
        SetterCase { "formantPct50", &Velmar::setFormantPercent, 50.0f, 0, &EngineState::formantFactor, 2.0f },
        SetterCase { "formantPctBelow", &Velmar::setFormantPercent, 20.0f, -9995, &EngineState::formantFactor, 1.0f },
        SetterCase { "formantPctNaN", &Velmar::setFormantPercent, nan, -9995, &EngineState::formantFactor, 1.0f },
        SetterCase { "speed800", &Velmar::setSpeedPercent, 800.0f, 0, &EngineState::speed, 8.0f },
        SetterCase { "speedTiny", &Velmar::setSpeedPercent, 0.001f, 0, &EngineState::speed, 0.00001f },
        SetterCase { "speedZero", &Velmar::setSpeedPercent, 0.0f, -9995, &EngineState::speed, 1.0f },
        SetterCase { "speedNegative", &Velmar::setSpeedPercent, -50.0f, -9995, &EngineState::speed, 1.0f },
        SetterCase { "speedAbove", &Velmar::setSpeedPercent, 800.01f, -9995, &EngineState::speed, 1.0f },
        SetterCase { "speedNaN", &Velmar::setSpeedPercent, nan, 0, &EngineState::speed, 1.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Formant processing is switched off by a factor of exactly 1, so these must be exact.
TEST (FormantSetters, NeutralValuesGiveExactlyOne)
{
    // Stepping through 7 first moves the factor away from 1. The check then proves that 0
    // semitones computes exactly 1.0f rather than keeping the default; 37 % does the same for 100
    // %.
    Fixture f;
    ASSERT_EQ (f.handle->setFormantSemitones (7.0f), 0);
    ASSERT_EQ (f.handle->setFormantSemitones (0.0f), 0);
    EXPECT_EQ (f.state().formantFactor, 1.0f);
    ASSERT_EQ (f.handle->setFormantPercent (37.0f), 0);
    ASSERT_EQ (f.handle->setFormantPercent (100.0f), 0);
    EXPECT_EQ (f.state().formantFactor, 1.0f);
}

// lastValue points at the field that records the last accepted input, which the setter compares
// against before recomputing.
struct LastValueCase
{
    const char* name;
    Setter setter;
    float value;
    float EngineState::*factor;
    float EngineState::*lastValue;
};

class LastValueSetters : public ::testing::TestWithParam<LastValueCase>
{};

// A repeated value returns at once; a planted factor shows that nothing was recomputed.
TEST_P (LastValueSetters, RepeatedValueChangesNothing)
{
    const auto c = GetParam();
    Fixture f;
    ASSERT_EQ ((f.handle->*c.setter) (c.value), 0);
    EXPECT_EQ (f.state().*c.lastValue, c.value);

    // Plants 123 over the factor. If it survives the repeated call, the setter returned before
    // touching the factor.
    f.state().*c.factor = 123.0f;
    EXPECT_EQ ((f.handle->*c.setter) (c.value), 0);
    EXPECT_EQ (f.state().*c.factor, 123.0f);

    // A refused value keeps the last accepted one, so repeating it is still a no-op.
    EXPECT_EQ ((f.handle->*c.setter) (1000.0f), VelmarStatus::valueOutOfRange);
    // 1000 lies outside all three ranges (pitch up to 24 semitones, formant refused at 25, speed
    // up to 800 %), so the refusal must leave both the record and the planted factor as they were.
    EXPECT_EQ (f.state().*c.lastValue, c.value);
    EXPECT_EQ (f.state().*c.factor, 123.0f);
}

INSTANTIATE_TEST_SUITE_P (ThreeSetters, LastValueSetters,
                          ::testing::Values (LastValueCase { "pitch", &Velmar::setPitchSemitones, 12.0f,
                                                             &EngineState::pitchRatio, &EngineState::lastPitchSemitones },
                                             LastValueCase { "formant", &Velmar::setFormantSemitones, -5.0f,
                                                             &EngineState::formantFactor,
                                                             &EngineState::lastFormantSemitones },
                                             LastValueCase { "speed", &Velmar::setSpeedPercent, 250.0f,
                                                             &EngineState::speed, &EngineState::lastSpeedPercent }),
                          [] (const auto& info) { return std::string (info.param.name); });

// factorAtTwelve is the factor that 12 semitones yields: 2 for pitch, 0.5 for formant.
struct ForgettingCase
{
    const char* name;
    Setter semitoneSetter;
    Setter percentSetter;
    float EngineState::*factor;
    float EngineState::*lastValue;
    float factorAtTwelve;
};

class PercentSettersForget : public ::testing::TestWithParam<ForgettingCase>
{};

// After a percent setter, the semitone value it overrode applies again when repeated.
TEST_P (PercentSettersForget, TheSemitoneLastValue)
{
    const auto c = GetParam();
    Fixture f;
    ASSERT_EQ ((f.handle->*c.semitoneSetter) (12.0f), 0);
    ASSERT_EQ ((f.handle->*c.percentSetter) (150.0f), 0);
    // The percent setter writes -10000 into the semitone record, so a repeated 12 no longer
    // matches it and cannot be taken for a repeat.
    EXPECT_EQ (f.state().*c.lastValue, -10000.0f);
    // 150 % gives a factor other than factorAtTwelve, so the recomputation below is visible.
    EXPECT_NE (f.state().*c.factor, c.factorAtTwelve);

    ASSERT_EQ ((f.handle->*c.semitoneSetter) (12.0f), 0);
    // 1e-6 allows for single-precision rounding of the power; the stale factor from 150 % would be
    // far outside it.
    EXPECT_NEAR (f.state().*c.factor, c.factorAtTwelve, 1e-6f);

    // A refused percent value forgets nothing.
    ASSERT_EQ ((f.handle->*c.percentSetter) (1.0f), VelmarStatus::valueOutOfRange);
    // The record reads 12 again because the second semitone call set it, and the refused 1 %
    // leaves it in place.
    EXPECT_EQ (f.state().*c.lastValue, 12.0f);
}

INSTANTIATE_TEST_SUITE_P (
    PitchAndFormant, PercentSettersForget,
    ::testing::Values (ForgettingCase { "pitch", &Velmar::setPitchSemitones, &Velmar::setPitchPercent,
                                        &EngineState::pitchRatio, &EngineState::lastPitchSemitones, 2.0f },
                       ForgettingCase { "formant", &Velmar::setFormantSemitones, &Velmar::setFormantPercent,
                                        &EngineState::formantFactor, &EngineState::lastFormantSemitones, 0.5f }),
    [] (const auto& info) { return std::string (info.param.name); });

// frozen must equal the last argument, so a repeated true keeps it set rather than toggling it
// off.
TEST (Freeze, FollowsTheLastCall)
{
    Fixture f;
    f.handle->setFreeze (true);
    EXPECT_TRUE (f.state().frozen);
    f.handle->setFreeze (true);
    EXPECT_TRUE (f.state().frozen);
    f.handle->setFreeze (false);
    EXPECT_FALSE (f.state().frozen);
}
} // namespace
