// Renders are repeatable: after reset an instance that has processed other material gives
// bit for bit the output of a freshly created one, for the same input and settings, and
// the order of reset and the setters does not matter.
#include "helpers/TestSignals.h"

#include "EngineState.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr int channels = 2;

struct Settings
{
    const char* name;
    float speedPercent, pitchSemitones, formantSemitones;
    int order; // PushOrder of every block
};

void apply (Velmar& engine, const Settings& s)
{
    ASSERT_EQ (engine.setSpeedPercent (s.speedPercent), 0);
    ASSERT_EQ (engine.setPitchSemitones (s.pitchSemitones), 0);
    ASSERT_EQ (engine.setFormantSemitones (s.formantSemitones), 0);
}

// The calling protocol, with every block pushed in `order`; flushed at the end.
std::vector<float> run (Velmar& engine, const std::vector<float>& input, int order)
{
    std::vector<float> output;
    const auto pull = [&]
    {
        const int available = engine.getOutputAvailable();
        const size_t old = output.size();
        output.resize (old + (size_t) available * channels);
        engine.pullOutput (output.data() + old, available);
    };

    const size_t frames = input.size() / channels;
    size_t position = 0;
    for (;;)
    {
        const int needed = engine.getFramesNeeded();
        if (position + (size_t) needed > frames)
            break;
        if (needed > 0)
            engine.pushInput (input.data() + position * channels, needed, order);
        position += (size_t) needed;
        engine.process();
        pull();
    }
    engine.pushInput (input.data() + position * channels, (int) (frames - position), order);
    engine.flush();
    pull();
    return output;
}

bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

class Repeatable : public ::testing::TestWithParam<Settings>
{};

TEST_P (Repeatable, ResetGivesTheOutputOfAFreshInstance)
{
    const Settings settings = GetParam();
    const auto input = TestSignals::musicLike (sampleRate, sampleRate * 2, channels, 3);
    // Other material, long enough (3 s, over the 80000-sample renormalisation interval)
    // that every counter and table of the instance has moved on, with freeze and a change
    // of direction on the way.
    const auto other = TestSignals::musicLike (sampleRate, sampleRate * 3, channels, 11);

    Velmar* fresh = nullptr;
    ASSERT_EQ (createVelmar (&fresh, sampleRate, channels), 0);
    apply (*fresh, settings);
    const auto expected = run (*fresh, input, settings.order);
    destroyVelmar (&fresh);
    ASSERT_GT (expected.size(), (size_t) sampleRate);

    // The same instance reset once with the settings applied before the reset, once after
    // (as a player that resets at start and applies its parameters on the first block).
    for (const bool settingsFirst : { true, false })
    {
        Velmar* used = nullptr;
        ASSERT_EQ (createVelmar (&used, sampleRate, channels), 0);
        apply (*used, Settings { "other", 63.0f, -5.0f, 7.0f, PushOrder::forward });
        run (*used, other, PushOrder::forward);
        used->setFreeze (true);
        used->process();
        used->setFreeze (false);
        apply (*used, Settings { "other", 170.0f, 4.0f, -9.0f, PushOrder::reverse });
        run (*used, std::vector<float> (other.begin(), other.begin() + sampleRate), PushOrder::reverse);

        if (settingsFirst)
            apply (*used, settings);
        ASSERT_EQ (used->reset(), 0);
        if (! settingsFirst)
            apply (*used, settings);

        const auto again = run (*used, input, settings.order);
        EXPECT_TRUE (bitIdentical (expected, again))
            << settings.name << (settingsFirst ? ", settings before reset" : ", settings after reset") << ": "
            << expected.size() << " vs " << again.size() << " samples";
        destroyVelmar (&used);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Settings, Repeatable,
    ::testing::Values (Settings { "unchanged", 100.0f, 0.0f, 0.0f, PushOrder::forward },
                       Settings { "speed80Pitch3FormantMinus3", 80.0f, 3.0f, -3.0f, PushOrder::forward },
                       Settings { "speed50PitchMinus7Formant5", 50.0f, -7.0f, 5.0f, PushOrder::forward },
                       Settings { "speed200Pitch12", 200.0f, 12.0f, 0.0f, PushOrder::forward },
                       Settings { "reverseSpeed80FormantMinus3", 80.0f, 3.0f, -3.0f, PushOrder::reverse },
                       Settings { "reverseSpeed25PitchMinus12", 25.0f, -12.0f, 0.0f, PushOrder::reverse }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace

namespace
{
// The priming frames pass at speed 1 and pitch 1 whatever the controls and whenever they were
// set: neither a reset with controls in force nor the first push may stamp them, or every
// render with a pitch shift or a fast speed would leave the algorithm's time grid.
TEST (Priming, TagsCarrySpeedOneAndPitchOneWhateverTheControls)
{
    for (const bool settingsFirst : { true, false })
    {
        Velmar* engine = nullptr;
        ASSERT_EQ (createVelmar (&engine, sampleRate, channels), 0);
        if (settingsFirst)
            apply (*engine, Settings { "fast, high", 300.0f, 7.0f, 5.0f, PushOrder::forward });
        ASSERT_EQ (engine->reset(), 0);
        if (! settingsFirst)
            apply (*engine, Settings { "slow, low", 25.0f, -12.0f, 5.0f, PushOrder::forward });
        const std::vector<float> block ((size_t) engine->getFramesNeeded() * channels, 0.25f);
        ASSERT_EQ (engine->pushInput (block.data(), (int) block.size() / channels, PushOrder::forward), 0);

        const EngineState& s = *engine->instance;
        int wrong = 0;
        for (int k = 0; k < 2 * s.fftSize; ++k)
            wrong += s.tagDataInput[k].speed != 1.0f || s.tagDataInput[k].pitch != 1.0f;
        for (int k = 0; k < s.fftSize; ++k)
            wrong += s.tagDataOutput[k].speed != 1.0f || s.tagDataOutput[k].pitch != 1.0f;
        EXPECT_EQ (wrong, 0) << (settingsFirst ? "settings before reset" : "settings after reset");
        EXPECT_EQ (s.currentPitch, 1.0f);
        // The pushed frames themselves carry the controls.
        EXPECT_EQ (s.tagDataFeed[0].speed, settingsFirst ? 3.0f : 0.25f);
        destroyVelmar (&engine);
    }
}
} // namespace
