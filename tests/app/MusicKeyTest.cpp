/*
 * Plays generated WAV files through the main content and checks the key line, the tune-to-A440
 * command and varispeed against the music analysis. Each test writes a buffer to a 24-bit file
 * with open() and then waits for the background analysis. Until the analysis is done, the key line
 * reads only "finding the key...". keyLine() refreshes the label before reading it, and commands
 * run synchronously, so each check sees the state that the line before it set.
 */
#include "ContentFixture.h"
#include "analysis/MusicSignals.h"
#include "helpers/WavFiles.h"
#include "ui/SliderDriver.h"

#include <cmath>

// The key and tuning beside the pitch, "tune to A440" and varispeed, through the real window:
// a generated pulse over a held A minor chord, and a tone 30 cents flat of A = 440 Hz.

namespace
{
constexpr double rate = 48000.0;
// Built from UTF-8 bytes and placed before negative amounts in the expected text, as in "G minor
// at " + minus + "2".
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");
} // namespace

class MusicKeyTest : public ContentFixture
{
protected:
    // A failed ASSERT in this helper returns only from the helper, so the calling test goes on to
    // its own checks.
    void open (const char* name, const juce::AudioBuffer<float>& audio)
    {
        const auto file = temp / name;
        ASSERT_TRUE (WavFiles::write (file, audio, rate, 24));
        ASSERT_TRUE (loadFile (file));
    }

    // Polls for up to 120000 ms until the analysis optional holds a value; a silent file also gets
    // one, with no key in it.
    void waitForAnalysis()
    {
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return content->getMusic().getAnalysis().has_value(); }, 120000));
    }

    juce::String keyLine()
    {
        auto& key = content->getConfigurations().getKey();
        key.refresh();
        return key.getText();
    }

    // The false argument runs the command at once rather than posting it, so its effect shows on
    // the next line.
    void invoke (juce::CommandID id) { ASSERT_TRUE (content->getCommandManager().invokeDirectly (id, false)); }
};

TEST_F (MusicKeyTest, TheKeyFollowsTheSelectedConfigurationsPitch)
{
    EXPECT_EQ (keyLine(), "") << "no file, no key";
    open ("pulse.wav", MusicSignals::pulse (2, rate, 20.0, 120.0, 4));

    ASSERT_TRUE (content->getMusic().isAnalysing()) << "the load is reported before the analysis ends";
    EXPECT_EQ (keyLine(), "finding the key...");

    waitForAnalysis();
    EXPECT_TRUE (content->getConfigurations().getKey().isVisible());
    EXPECT_TRUE (keyLine().matchesWildcard ("A minor, * cents", false)) << keyLine();

    // Three semitone steps lift A minor to C minor.
    for (int step = 0; step < 3; ++step)
        invoke (ConfigurationPanel::pitchUpCommand);

    EXPECT_TRUE (keyLine().matchesWildcard ("C minor at +3, * cents", false)) << keyLine();

    click (bButton());
    EXPECT_TRUE (keyLine().matchesWildcard ("A minor, * cents", false)) << "B plays as recorded: " << keyLine();

    // Only configuration B moves: A minor two semitones down is G minor.
    moveSlider (pitchSlider(), -2.0);
    EXPECT_TRUE (keyLine().matchesWildcard ("G minor at " + minus + "2, * cents", false)) << keyLine();

    // A kept its own +3 while B was selected.
    click (aButton());
    EXPECT_TRUE (keyLine().startsWith ("C minor at +3")) << keyLine();
}

TEST_F (MusicKeyTest, SilenceHasNoKey)
{
    open ("silence.wav", MusicSignals::silence (2, rate, 6.0));
    waitForAnalysis();
    EXPECT_EQ (keyLine(), "no key found");
    EXPECT_FALSE (content->getCommandManager().invokeDirectly (ConfigurationPanel::tuneToA440Command, false))
        << "no tuning to cancel: the command is greyed";
    EXPECT_EQ (content->getPlayer().getFineTune (0), 0.0f);
}

TEST_F (MusicKeyTest, TuneToA440CancelsTheRecordingsTuningInBothConfigurations)
{
    // 440 × 2^(−30/1200) ≈ 432.4 Hz, which is 30 cents below A = 440 Hz.
    open ("flat.wav", MusicSignals::tone (2, rate, 8.0, 440.0 * std::pow (2.0, -30.0 / 1200.0)));
    waitForAnalysis();
    const auto tuning = content->getMusic().getAnalysis()->tuningCents;
    ASSERT_TRUE (tuning.has_value());
    // 1 cent: the tuning of a steady tone (TuningTest).
    ASSERT_NEAR (*tuning, -30.0, 1.0);
    EXPECT_TRUE (keyLine().endsWith (", " + minus + "30 cents")) << keyLine();

    // The pitch is set first so the checks below can show that tuning changes only the cents.
    moveSlider (pitchSlider(), 2.0);
    invoke (ConfigurationPanel::tuneToA440Command);

    const auto& player = content->getPlayer();

    // Both configurations get the opposite of the measured tuning, about +30 cents.
    for (int c = 0; c < 2; ++c)
        EXPECT_FLOAT_EQ (player.getFineTune (c), (float) -*tuning) << "configuration " << c;

    EXPECT_FLOAT_EQ (player.getPitch (0), 2.0f) << "the pitch keeps its semitones";
    EXPECT_EQ (pitchSlider().getValue(), 2.0);
    EXPECT_TRUE (keyLine().endsWith (" at +2, 0 cents (tuned +30)")) << keyLine();

    // It stays through A/B and a reset: it belongs to the recording.
    click (bButton());
    EXPECT_TRUE (keyLine().endsWith (", 0 cents (tuned +30)")) << keyLine();
    click (resetButton());
    EXPECT_FLOAT_EQ (player.getFineTune (0), (float) -*tuning);
    EXPECT_FLOAT_EQ (player.getFineTune (1), (float) -*tuning);

    // These undos step back past the tune command, and then both fine tunes read 0 together.
    content->getHistory().undo();
    content->getHistory().undo();
    content->getHistory().undo();
    EXPECT_EQ (player.getFineTune (0), 0.0f) << "one step of undo for both configurations";
    EXPECT_EQ (player.getFineTune (1), 0.0f);

    // The redo brings the +30 back, and a second tune command returns it to 0.
    content->getHistory().redo();
    invoke (ConfigurationPanel::tuneToA440Command);
    EXPECT_EQ (player.getFineTune (0), 0.0f) << "again: the recording's own tuning";
}

TEST_F (MusicKeyTest, VarispeedMovesThePitchWithTheSpeedAndBack)
{
    open ("pulse.wav", MusicSignals::pulse (2, rate, 20.0, 120.0, 4));
    waitForAnalysis();
    auto& varispeed = content->getSpeed().getVarispeedButton();
    EXPECT_TRUE (varispeed.isVisible());

    // At 80 %, varispeed gives 12 × log2 (0.8) ≈ −3.863 semitones.
    SliderDriver::typeInto (speedSlider(), "80");
    click (varispeed);
    const auto& player = content->getPlayer();
    EXPECT_TRUE (player.isVarispeed());
    EXPECT_TRUE (varispeed.getToggleState());
    // The speed control reaches 80 % to a thousandth of a percent: 0.01 semitones.
    EXPECT_NEAR (player.getVarispeedSemitones(), 12.0 * std::log2 (0.8), 0.01);
    EXPECT_EQ (pitchSlider().getValue(), 0.0) << "the configuration's own pitch is left as set";
    // A minor down 3.86 semitones: nearest to F minor, 14 cents above it.
    EXPECT_TRUE (keyLine().startsWith ("F minor at " + minus + "3.86")) << keyLine();

    // The same command turns varispeed off, which clears its semitones and the shift in the key
    // line.
    invoke (SpeedPanel::varispeedCommand);
    EXPECT_FALSE (player.isVarispeed());
    EXPECT_FALSE (varispeed.getToggleState());
    EXPECT_EQ (player.getVarispeedSemitones(), 0.0f);
    EXPECT_TRUE (keyLine().startsWith ("A minor, ")) << keyLine();
}
