// Input with no steady beat ends in "no steady beat found" rather than an invented grid; a plain
// pulse, made the same way, does get its grid (so the verdict is not simply "never a grid").

#include "BeatScores.h"
#include "MusicAnalyser.h"
#include "MusicSignals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double rate = 44100.0;

struct Input
{
    const char* name;
    std::function<juce::AudioBuffer<float>()> make;
    bool steady;
};

MusicAnalysis analyse (const juce::AudioBuffer<float>& audio)
{
    return *MusicAnalyser::analyse (audio.getArrayOfReadPointers(), audio.getNumChannels(), audio.getNumSamples(), rate);
}

class BadInput : public ::testing::TestWithParam<Input>
{};

TEST_P (BadInput, GetsAGridOnlyWhereThereIsAPulse)
{
    const auto found = analyse (GetParam().make());

    if (! GetParam().steady)
    {
        EXPECT_FALSE (found.hasGrid()) << found.bpm.value_or (0.0) << " BPM, confidence " << found.beatConfidence;
        EXPECT_TRUE (found.beats.empty());
        EXPECT_TRUE (found.downbeats.empty());
        EXPECT_FALSE (found.meter);
        return;
    }

    ASSERT_TRUE (found.hasGrid()) << "confidence " << found.beatConfidence;
    // Beats fall on the onset frames, 11.6 ms apart: 43 frames make 120.2 BPM, and a frame more or
    // less is 2.7 BPM off, which this catches.
    EXPECT_NEAR (*found.bpm, 120.0, 1.0);
    std::vector<double> truth;

    for (auto t = 0.0; t < 20.0; t += 0.5)
        truth.push_back (t);

    EXPECT_GE (beatFMeasure (truth, found.beats), 0.95);
    EXPECT_EQ (found.meter.value_or (0), 4);
}

INSTANTIATE_TEST_SUITE_P (
    Inputs, BadInput,
    ::testing::Values (Input { "silence", [] { return MusicSignals::silence (2, rate, 30.0); }, false },
                       Input { "noise", [] { return MusicSignals::noise (2, rate, 30.0); }, false },
                       Input { "oneSecondOfPulse", [] { return MusicSignals::pulse (2, rate, 1.0, 120.0, 4); }, false },
                       Input { "steadyTone", [] { return MusicSignals::tone (1, rate, 30.0, 440.0); }, false },
                       Input { "pulse", [] { return MusicSignals::pulse (2, rate, 20.0, 120.0, 4); }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (BadInput, SilenceHasNeitherKeyNorTuning)
{
    const auto found = analyse (MusicSignals::silence (1, rate, 10.0));
    EXPECT_FALSE (found.key);
    EXPECT_FALSE (found.tuningCents);
}

TEST (BadInput, NoSamplesAtAllGiveAnEmptyAnalysis)
{
    const auto found = MusicAnalyser::analyse (nullptr, 0, 0, rate);
    ASSERT_TRUE (found);
    EXPECT_FALSE (found->hasGrid());
    EXPECT_FALSE (found->key);
}
} // namespace
