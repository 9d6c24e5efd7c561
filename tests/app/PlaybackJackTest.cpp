#include "JackContentFixture.h"
#include "helpers/SignalMeasure.h"
#include "helpers/ToneFiles.h"

// The real-time path end to end: a private JACK server with its dummy backend, the real main
// content playing through the framework's JACK device, and a capture client of the test's
// own that records what reached the server. Every check judges that recording.

namespace
{
// Frequencies are read from a 0.4 s stretch: its bins are 2.5 Hz apart before the peak is
// refined, so 1 % (about a sixth of a semitone) separates a right pitch from a wrong one.
constexpr double pitchTolerance = 0.01;

// A sine of amplitude 0.5 has an RMS of 0.35; below 0.1 the file's sound is not there.
constexpr double audibleRms = 0.1;

// The component writes exact zeros while paused or stopped; only the last block before
// the change may still carry sound.
constexpr double silentRms = 1.0e-4;
}

class PlaybackJackTest : public JackContentFixture
{
protected:
    // Seconds of capture a test may fill: far more than any test here plays.
    PlaybackJackTest()
        : JackContentFixture (60.0)
    {
    }

    void load (const std::vector<ToneFiles::Tone>& tones)
    {
        const auto file = ToneFiles::write (temp / "tones.wav", 2, rate, tones);
        ASSERT_TRUE (loadFile (file));
    }

    // What reached the server on one channel over the next `seconds`.
    std::vector<float> record (double seconds, int channel = 0)
    {
        const auto start = wait (seconds);
        return capture->getChannel (channel, start, start + (int) (seconds * rate));
    }

    static double peak (const std::vector<float>& signal)
    {
        return SignalMeasure::peakFrequency (signal, rate, 0, (int) signal.size(), 50.0, 5000.0);
    }

    static double rms (const std::vector<float>& signal) { return SignalMeasure::rms (signal, 0, (int) signal.size()); }

    void startPlaying()
    {
        click (playButton());
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }, 2000));
    }
};

TEST_F (PlaybackJackTest, PlaysTheFilesSoundAtThePitchSetWhileItPlays)
{
    load ({ { 480.0, 4.0 } });
    startPlaying();
    wait (0.3); // the engines' start-up latency

    for (auto semitones : { 0.0, 12.0, -7.0 })
    {
        moveSlider (pitchSlider(), semitones);
        wait (0.3);

        const auto left = record (0.4, 0);
        const auto expected = 480.0 * std::pow (2.0, semitones / 12.0);
        EXPECT_GT (rms (left), audibleRms) << semitones << " semitones";
        EXPECT_NEAR (peak (left), expected, expected * pitchTolerance) << semitones << " semitones";
    }

    // The file is the same on both channels, and so is what reaches the device.
    const auto right = record (0.4, 1);
    EXPECT_NEAR (peak (right), 480.0 * std::pow (2.0, -7.0 / 12.0), 480.0 * pitchTolerance);
}

TEST_F (PlaybackJackTest, PauseSilencesAtOnceAndResumesWhereItStopped)
{
    load ({ { 480.0, 4.0 } });
    startPlaying();
    wait (0.5);

    click (pauseButton());
    wait (0.1); // the block in flight when pause was pressed
    EXPECT_LT (rms (record (0.4)), silentRms);
    const auto pausedAt = content->getPlayer().getReadPosition();
    wait (0.2);
    EXPECT_EQ (content->getPlayer().getReadPosition(), pausedAt) << "nothing moves while paused";

    click (pauseButton());
    wait (0.1);
    const auto resumed = record (0.4);
    EXPECT_GT (rms (resumed), audibleRms);
    EXPECT_NEAR (peak (resumed), 480.0, 480.0 * pitchTolerance);
}

TEST_F (PlaybackJackTest, PauseAndResumeFadeInsteadOfCutting)
{
    // A 1 kHz tone: a millisecond holds one whole cycle, so its loudness over any millisecond is
    // the same whatever the phase at which a pause cuts in.
    load ({ { 1000.0, 4.0 } });
    startPlaying();
    wait (0.5);

    // From a tenth of a second before the press: the fade starts with the next block.
    const auto from = capture->getNumFramesRecorded() - (int) (0.1 * rate);
    click (pauseButton());
    wait (0.3);
    click (pauseButton());
    wait (0.3);
    const auto heard = capture->getChannel (0, from, capture->getNumFramesRecorded());

    // The pause: the longest stretch of exact silence.
    size_t silenceStart = 0, silenceEnd = 0;

    for (size_t i = 0, runStart = 0; i < heard.size(); ++i)
    {
        if (heard[i] != 0.0f)
            runStart = i + 1;
        else if (i + 1 - runStart > silenceEnd - silenceStart)
            silenceStart = runStart, silenceEnd = i + 1;
    }

    constexpr size_t millisecond = 48;
    ASSERT_GE (silenceEnd - silenceStart, (size_t) (0.2 * rate)) << "the pause ends in exact silence";
    ASSERT_GE (silenceStart, 12 * millisecond);
    ASSERT_LE (silenceEnd + 12 * millisecond, heard.size()) << "and the tone comes back";

    const auto level = [&] (size_t start)
    { return rms (std::vector<float> (heard.begin() + (long) start, heard.begin() + (long) (start + millisecond))); };

    // Over the last millisecond before the silence, and the first after it, a 5 ms fade has the
    // tone at a fifth of its level or less; a cut leaves it at full level. Compared with the level
    // ten milliseconds further from the pause.
    EXPECT_LT (level (silenceStart - millisecond), 0.25 * level (silenceStart - 11 * millisecond)) << "fade out";
    EXPECT_LT (level (silenceEnd), 0.25 * level (silenceEnd + 10 * millisecond)) << "fade in";
    EXPECT_GT (level (silenceEnd + 10 * millisecond), audibleRms);
}

TEST_F (PlaybackJackTest, LoopWrapsFromTheRangeEndBackToItsStart)
{
    // Half a second of 480 Hz then half a second of 960 Hz: with loop on (the default) the
    // low tone must come back after the high one.
    load ({ { 480.0, 0.5 }, { 960.0, 0.5 } });
    startPlaying();

    int highToLow = 0;
    bool lastWasHigh = false;

    for (int i = 0; i < 30; ++i)
    {
        const auto frequency = peak (record (0.1));
        const bool isLow = std::abs (frequency - 480.0) < 480.0 * 0.03;
        const bool isHigh = std::abs (frequency - 960.0) < 960.0 * 0.03;

        if (isLow && lastWasHigh)
            ++highToLow;

        if (isLow || isHigh)
            lastWasHigh = isHigh;
    }

    // Three seconds hold three passes, so at least two returns to the start.
    EXPECT_GE (highToLow, 2);
    EXPECT_EQ (playButton().getButtonText(), "stop");
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
}

TEST_F (PlaybackJackTest, FreezeHoldsTheMomentWhileTimePasses)
{
    // The tone changes after one second; frozen in the first second it must not change.
    load ({ { 480.0, 1.0 }, { 960.0, 2.0 } });
    startPlaying();
    wait (0.4);

    click (freezeButton());
    wait (0.2);
    const auto frozenAt = content->getPlayer().getReadPosition();
    wait (1.2);

    const auto held = record (0.4);
    EXPECT_GT (rms (held), audibleRms) << "a frozen moment keeps sounding";
    EXPECT_NEAR (peak (held), 480.0, 480.0 * pitchTolerance);
    EXPECT_EQ (content->getPlayer().getReadPosition(), frozenAt);

    click (freezeButton());
    wait (1.2);
    EXPECT_NEAR (peak (record (0.4)), 960.0, 960.0 * pitchTolerance) << "released, playback goes on";
}

TEST_F (PlaybackJackTest, AFinishedRangeResetsThePlayButtonAndFallsSilent)
{
    load ({ { 480.0, 0.5 } });
    click (loopButton());
    ASSERT_FALSE (content->getPlayer().isLooping());

    startPlaying();
    EXPECT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "play"; }, 3000));
    EXPECT_FALSE (playButton().getToggleState());
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);
    EXPECT_TRUE (settingsButton().isEnabled());

    EXPECT_LT (rms (record (0.3)), silentRms);
}
