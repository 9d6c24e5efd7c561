// Hostile input and parameters: finite input never gives non-finite output, non-finite
// input is taken as 0, and every call does a bounded amount of work whatever the speed.
#include "helpers/TestSignals.h"

#include "EngineState.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr int channels = 2;
// Used both as input samples and as setter arguments, so the engine sees infinities and a quiet
// NaN through both paths.
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Synthesis steps that sound (two inverse transforms per channel) a process call may run:
// at most 16 output hops, each a closing frame that may follow a leading one.
constexpr int64_t mostInversesPerProcess = 2 * 16 * 2 * channels;

// Output from one render, collected across every pull, plus the largest number of inverse
// transforms that any single process call ran.
struct Run
{
    std::vector<float> output;
    // Measured around process calls only; the final flush in drive is not counted here and is
    // bounded separately by the tests that need it.
    int64_t mostInversesInOneCall = 0;
};

// The calling protocol with a per-call count of the transforms run, flushed at the end.
Run drive (Velmar& engine, const std::vector<float>& input, int maxRounds = 1 << 30)
{
    // Runs the same push, process and pull protocol as a player would, but reads the engine's
    // inverse-transform counter around each process call to find the costliest one.
    Run result;
    const auto pull = [&]
    {
        const int available = engine.getOutputAvailable();
        const size_t old = result.output.size();
        result.output.resize (old + (size_t) available * channels);
        engine.pullOutput (result.output.data() + old, available);
    };

    const size_t frames = input.size() / channels;
    size_t position = 0;
    // The maxRounds cap stops a render that would otherwise take very many rounds at extreme
    // speeds; whatever input is left is then pushed in a single call before flush.
    for (int round = 0; round < maxRounds; ++round)
    {
        const int needed = engine.getFramesNeeded();
        // The loop ends once the engine asks for more frames than remain. For example, with 11025
        // frames and 2048 requested each time, five rounds consume 10240 and the remaining 785 go
        // to the final push.
        if (position + (size_t) needed > frames)
            break;
        // A request of 0 means the engine still holds unused input; process is called anyway so
        // that it renders from what it has.
        if (needed > 0)
            engine.pushInput (input.data() + position * channels, needed, PushOrder::forward);
        position += (size_t) needed;
        // The counter is cumulative over the instance's life, so only the difference across this
        // one call is compared with the per-call budget.
        const int64_t before = engine.instance->inverseTransformCount;
        engine.process();
        result.mostInversesInOneCall = std::max (result.mostInversesInOneCall,
                                                 engine.instance->inverseTransformCount - before);
        pull();
    }
    // The remainder, which may be zero frames, is pushed before flush so that all of the input
    // reaches the output.
    engine.pushInput (input.data() + position * channels, (int) (frames - position), PushOrder::forward);
    engine.flush();
    pull();
    return result;
}

// Counts NaNs and both infinities; a finite render must give 0.
size_t countNonFinite (const std::vector<float>& v)
{
    size_t count = 0;
    for (float x : v)
        count += std::isfinite (x) ? 0 : 1;
    return count;
}

// The settings are applied before reset and their statuses are not checked, which suits both
// ordinary and extreme values.
Velmar* makeEngine (float speedPercent, float pitch, float formant)
{
    Velmar* engine = nullptr;
    EXPECT_EQ (createVelmar (&engine, sampleRate, channels), 0);
    engine->setSpeedPercent (speedPercent);
    engine->setPitchSemitones (pitch);
    engine->setFormantSemitones (formant);
    engine->reset();
    return engine;
}

// ---------------------------------------------------------------------------------------
struct SpikeCase
{
    const char* name;
    float value;
    float takenAs; // what the engine must make of it
};

class Spike : public ::testing::TestWithParam<SpikeCase>
{};

TEST_P (Spike, OneBadSampleLeavesEveryOutputSampleFiniteAndActsAsItsBoundedValue)
{
    const SpikeCase c = GetParam();
    auto input = TestSignals::musicLike (sampleRate, sampleRate, channels, 5);
    auto same = input;
    // The spike goes sampleRate / 3 = 14700 frames into the signal, and the +1 puts it on the
    // second channel, so it lands at index 29401.
    const size_t at = (size_t) (sampleRate / 3) * channels + 1;
    input[at] = c.value;
    // The reference input differs only at that index, where it holds the value the engine is
    // required to turn the spike into.
    same[at] = c.takenAs;

    // The formant values include both ends of the range, ±24 semitones being the strongest boost
    // and cut used in these tests.
    for (const float formant : { 0.0f, -3.0f, 12.0f, -24.0f })
    {
        // The same speed and pitch are used for the spiked render and the reference, so any
        // difference between them can only come from how the spike is handled.
        Velmar* engine = makeEngine (80.0f, 3.0f, formant);
        const auto output = drive (*engine, input).output;
        destroyVelmar (&engine);

        EXPECT_EQ (countNonFinite (output), 0u) << c.name << " formant " << formant;

        // Input beyond the bound (or not finite at all) is processed exactly as its bounded
        // value (or as 0), so one bad sample cannot poison the running spectra.
        Velmar* reference = makeEngine (80.0f, 3.0f, formant);
        const auto expected = drive (*reference, same).output;
        destroyVelmar (&reference);
        EXPECT_TRUE (output.size() == expected.size()
                     && std::memcmp (output.data(), expected.data(), output.size() * sizeof (float)) == 0)
            << c.name << " formant " << formant;
    }
}

constexpr float bound = VelmarLimits::maxInputMagnitude;

// Finite values beyond the bound become the signed bound, non-finite values become 0, and a
// denormal is expected to pass through unchanged.
INSTANTIATE_TEST_SUITE_P (
    Values, Spike,
    ::testing::Values (SpikeCase { "atTheBound", bound, bound }, SpikeCase { "tenTimesTheBound", 10.0f * bound, bound },
                       SpikeCase { "oneE20", 1e20f, bound }, SpikeCase { "minusOneE30", -1e30f, -bound },
                       SpikeCase { "floatMax", std::numeric_limits<float>::max(), bound },
                       SpikeCase { "plusInfinity", inf, 0.0f }, SpikeCase { "minusInfinity", -inf, 0.0f },
                       SpikeCase { "NaN", nan, 0.0f }, SpikeCase { "denormal", 1e-40f, 1e-40f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Spike, MaterialAtTheBoundEverywhereStaysFinite)
{
    // The worst finite input: every sample of every channel at the bound, alternating in
    // sign and not, through the strongest formant boost.
    std::vector<float> input ((size_t) sampleRate * channels);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (i / 64) % 3 == 0 ? bound : ((i & 1) != 0 ? -bound : bound);
    for (const float formant : { 0.0f, 24.0f, -24.0f })
    {
        // Slow speed and the lowest pitch are combined with each formant value.
        Velmar* engine = makeEngine (25.0f, -24.0f, formant);
        EXPECT_EQ (countNonFinite (drive (*engine, input).output), 0u) << formant;
        destroyVelmar (&engine);
    }
}

// ---------------------------------------------------------------------------------------
struct SpeedCase
{
    const char* name;
    float percent;
    // When false, reset is never called, so the extreme speed acts on an instance straight from
    // creation.
    bool setBeforeReset;
};

class ExtremeSpeed : public ::testing::TestWithParam<SpeedCase>
{};

TEST_P (ExtremeSpeed, EveryCallDoesABoundedAmountOfWork)
{
    const SpeedCase c = GetParam();
    Velmar* engine = nullptr;
    ASSERT_EQ (createVelmar (&engine, sampleRate, channels), 0);
    engine->setSpeedPercent (c.percent);
    engine->setPitchSemitones (24.0f);

    if (c.setBeforeReset)
        engine->reset();

    const auto input = TestSignals::musicLike (sampleRate, sampleRate / 2, channels, 7);
    // Rounds are bounded here; what matters is that no single call runs away.
    const auto run = drive (*engine, input, 300);
    EXPECT_LE (run.mostInversesInOneCall, mostInversesPerProcess) << c.name;
    EXPECT_EQ (countNonFinite (run.output), 0u);

    // flush has a budget of its own, and repeated calls stay bounded too.
    for (int i = 0; i < 3; ++i)
    {
        const int64_t before = engine->instance->inverseTransformCount;
        engine->flush();
        // The flush budget is 2 × 256 × 2 × channels, which is 2048 inverse transforms for stereo.
        // It is checked on every one of three flushes in a row, not only the first.
        EXPECT_LE (engine->instance->inverseTransformCount - before, 2 * 256 * 2 * channels) << c.name;
        // The extra float keeps the buffer non-empty even when no output is available.
        std::vector<float> sink ((size_t) engine->getOutputAvailable() * channels + 1);
        engine->pullOutput (sink.data(), engine->getOutputAvailable());
    }
    destroyVelmar (&engine);
}

INSTANTIATE_TEST_SUITE_P (Speeds, ExtremeSpeed,
                          ::testing::Values (SpeedCase { "denormalBeforeReset", 1e-40f, true },
                                             SpeedCase { "denormalAfterCreate", 1e-40f, false },
                                             SpeedCase { "oneE30BeforeReset", 1e-30f, true },
                                             SpeedCase { "thousandthBeforeReset", 0.001f, true },
                                             SpeedCase { "thousandthAfterCreate", 0.001f, false },
                                             SpeedCase { "onePercentBeforeReset", 1.0f, true },
                                             SpeedCase { "fastest", 800.0f, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ExtremeSpeed, TheSlowestSpeedsStillProduceOutputCallByCall)
{
    // 0.001 % after a reset: the priming stretch alone is 600,000 output hops. Each call
    // runs at most 16 of them and then asks for no input until it has used what it holds.
    Velmar* engine = makeEngine (0.001f, 0.0f, 0.0f);
    std::vector<float> block (2048 * channels, 0.25f);
    // Right after a reset the engine asks for exactly 2048 frames, which is the block pushed next.
    ASSERT_EQ (engine->getFramesNeeded(), 2048);
    engine->pushInput (block.data(), 2048, PushOrder::forward);
    // Each of 100 calls stays within the per-process budget. It still needs no input, because the
    // priming stretch has far more hops left than 100 calls can render.
    for (int call = 0; call < 100; ++call)
    {
        const int64_t before = engine->instance->inverseTransformCount;
        engine->process();
        ASSERT_LE (engine->instance->inverseTransformCount - before, mostInversesPerProcess);
        EXPECT_EQ (engine->getFramesNeeded(), 0);
    }
    destroyVelmar (&engine);
}

TEST (ExtremeSpeed, ASpeedBelowTheAccumulatorsResolutionStillAnswers)
{
    // Found by the fuzzer: after some material at a normal speed, a speed whose hop of
    // speed / pitch quotients (1e-17 x 256) is below the double resolution near one hop
    // made getFramesNeeded add it for ever.
    for (const float percent : { 1.80427481e-15f, 1e-15f, 1e-20f, 1e-25f })
    {
        Velmar* engine = makeEngine (100.0f, 0.0f, 0.0f);
        const auto input = TestSignals::musicLike (sampleRate, sampleRate / 4, channels, 13);
        // Some normal-speed material first moves the accumulators away from their reset values
        // before the tiny speed is set.
        drive (*engine, input, 40);
        // These speeds are accepted with status 0, not refused, so the engine really does run with
        // them.
        ASSERT_EQ (engine->setSpeedPercent (percent), 0);
        std::vector<float> block (4096 * channels, 0.1f);
        for (int round = 0; round < 20; ++round)
        {
            const int needed = engine->getFramesNeeded();
            // A negative request would mean the answer had gone wrong.
            ASSERT_GE (needed, 0);
            // Requests above the 4096-frame block are not pushed; process and pull still run, and
            // every call must stay within the budget.
            if (needed > 0 && needed <= 4096)
                engine->pushInput (block.data(), needed, PushOrder::forward);
            const int64_t before = engine->instance->inverseTransformCount;
            engine->process();
            EXPECT_LE (engine->instance->inverseTransformCount - before, mostInversesPerProcess);
            std::vector<float> sink ((size_t) engine->getOutputAvailable() * channels + 1);
            engine->pullOutput (sink.data(), engine->getOutputAvailable());
        }
        destroyVelmar (&engine);
    }
}

// ---------------------------------------------------------------------------------------
using SetterCall = int (Velmar::*) (float);

struct SetterCase
{
    const char* name;
    // A pointer to member, so one test body can exercise each float setter in turn.
    SetterCall setter;
};

class HostileSetterValues : public ::testing::TestWithParam<SetterCase>
{};

TEST_P (HostileSetterValues, AreRefusedOrHarmless)
{
    const SetterCase c = GetParam();
    // The values cover NaN of both signs, both infinities, huge magnitudes, denormals down to the
    // smallest, and both signed zeros.
    const float values[] = { nan,
                             -nan,
                             inf,
                             -inf,
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::max(),
                             1e-40f,
                             -1e-40f,
                             std::numeric_limits<float>::denorm_min(),
                             0.0f,
                             -0.0f };
    const auto input = TestSignals::musicLike (sampleRate, sampleRate / 4, channels, 9);

    for (const float value : values)
    {
        Velmar* engine = nullptr;
        // Each value gets a new instance, so a bad value cannot leak into the next case.
        ASSERT_EQ (createVelmar (&engine, sampleRate, channels), 0);
        const int status = (engine->*c.setter) (value);
        // A setter may either accept a value or refuse it with valueOutOfRange; any other status
        // fails the test.
        EXPECT_TRUE (status == VelmarStatus::ok || status == VelmarStatus::valueOutOfRange) << c.name << " " << value;

        const EngineState& s = *engine->instance;
        // Whatever the setter did, the stored controls stay in range: speed finite in [0, 8], and
        // the pitch ratio and formant factor in [0.25, 4].
        EXPECT_TRUE (std::isfinite (s.speed) && s.speed >= 0.0f && s.speed <= 8.0f) << c.name << " " << value;
        EXPECT_TRUE (s.pitchRatio >= 0.25f && s.pitchRatio <= 4.0f) << c.name << " " << value;
        EXPECT_TRUE (s.formantFactor >= 0.25f && s.formantFactor <= 4.0f) << c.name << " " << value;

        // After the hostile value the engine must still render finite output, with no process call
        // over budget.
        const auto run = drive (*engine, input, 200);
        EXPECT_EQ (countNonFinite (run.output), 0u) << c.name << " " << value;
        EXPECT_LE (run.mostInversesInOneCall, mostInversesPerProcess) << c.name << " " << value;
        destroyVelmar (&engine);
    }
}

INSTANTIATE_TEST_SUITE_P (Setters, HostileSetterValues,
                          ::testing::Values (SetterCase { "pitchSemitones", &Velmar::setPitchSemitones },
                                             SetterCase { "pitchPercent", &Velmar::setPitchPercent },
                                             SetterCase { "formantSemitones", &Velmar::setFormantSemitones },
                                             SetterCase { "formantPercent", &Velmar::setFormantPercent },
                                             SetterCase { "speedPercent", &Velmar::setSpeedPercent }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
