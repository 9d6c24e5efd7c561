#include "MusicAnalyser.h"
#include "Player.h"
#include "SpeedScale.h"
#include "analysis/MusicSignals.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>

// The pitch that is heard on top of a configuration's semitones: the fine offset that tunes a
// detuned recording to A = 440 Hz, and varispeed, which moves the pitch with the speed as a tape
// does. Both are judged on the rendered output's frequency.

namespace
{
constexpr double rate = 48000.0;

double centsBetween (double hz, double reference)
{
    return 1200.0 * std::log2 (hz / reference);
}

class PitchHeardTest : public ::testing::Test
{
protected:
    void SetUp() override { player.setOutputSampleRate (rate); }

    void load (double hz)
    {
        const auto file = temp / "tone.wav";
        ASSERT_TRUE (WavFiles::write (file, MusicSignals::tone (2, rate, 8.0, hz), rate, 24));
        ASSERT_TRUE (player.loadNow (file).wasOk());
    }

    // The fundamental of the render of the whole file, read in its middle, away from the
    // engine's start and the file's end.
    double renderedFundamental (double lowHz, double highHz)
    {
        const auto target = temp / "out.wav";
        EXPECT_TRUE (player.renderNow (target, { 24, {} }).wasOk());
        const auto rendered = WavFiles::read (target);
        EXPECT_TRUE (rendered.valid);
        const auto* samples = rendered.audio.getReadPointer (0);
        const std::vector<float> left (samples, samples + rendered.audio.getNumSamples());
        const auto length = (int) rate * 2;
        return SignalMeasure::peakFrequency (left, rate, ((int) left.size() - length) / 2, length, lowHz, highHz);
    }

    TempFolder temp;
    Player player;
};

TEST_F (PitchHeardTest, ADetunedToneTunedToA440SoundsAtA440)
{
    // 30 cents flat, as a tape that ran slow.
    load (440.0 * std::pow (2.0, -30.0 / 1200.0));
    const auto& wave = player.getWave();
    const auto found = MusicAnalyser::analyse (wave.getArrayOfReadPointers(), wave.getNumChannels(),
                                               wave.getNumSamples(), rate);
    ASSERT_TRUE (found.has_value() && found->tuningCents.has_value());

    // What "tune to A440" gives both configurations.
    for (int c = 0; c < 2; ++c)
        player.setFineTune (c, (float) -*found->tuningCents);

    // 2 cents: the tuning is read within a cent of a steady tone (TuningTest) and the peak's
    // frequency far closer; 30 cents untuned, or a fine offset taken with the wrong sign (60
    // cents off), or as semitones, fail by far.
    EXPECT_NEAR (centsBetween (renderedFundamental (380.0, 500.0), 440.0), 0.0, 2.0);
}

TEST_F (PitchHeardTest, VarispeedPlaysEveryFrequencyAtTheSpeed)
{
    load (440.0);
    player.setSpeedControl (controlForPlaybackPercent (80.0));
    player.setPitch (0, 0.0f);
    player.setVarispeed (true);

    EXPECT_NEAR (player.getVarispeedSemitones(), 12.0 * std::log2 (0.8), 1e-4);
    // 1 cent: the engine's pitch is exact and the peak's frequency is read far closer; a pitch
    // left alone (386 cents off) or moved the other way fails by far.
    EXPECT_NEAR (centsBetween (renderedFundamental (300.0, 400.0), 440.0 * 0.8), 0.0, 1.0);

    player.setVarispeed (false);
    EXPECT_EQ (player.getVarispeedSemitones(), 0.0f);
    EXPECT_NEAR (centsBetween (renderedFundamental (380.0, 500.0), 440.0), 0.0, 1.0) << "off, the pitch comes back";
}

TEST_F (PitchHeardTest, VarispeedAddsToTheConfigurationsOwnPitch)
{
    load (440.0);
    player.setSpeedControl (controlForPlaybackPercent (50.0));
    player.setPitch (0, 7.0f);
    player.setVarispeed (true);

    // Half speed is an octave down, and the fifth up stays on top of it: 440 * 1.5 / 2 = 329.6 Hz.
    const auto expected = 440.0 * std::pow (2.0, (7.0 - 12.0) / 12.0);
    // 1 cent, as above; an octave or a fifth lost fails by hundreds of cents.
    EXPECT_NEAR (centsBetween (renderedFundamental (250.0, 400.0), expected), 0.0, 1.0);
}
} // namespace
