#include <gtest/gtest.h>

#include "Player.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

namespace
{
constexpr double sampleRate = 48000.0;

// Half a second of a 480 Hz tone (an exact period of 100 samples) on two channels, growing from
// quiet to loud, so that a render played backwards is told apart by its loudness over time.
juce::AudioBuffer<float> risingTone()
{
    constexpr int length = 24000;
    juce::AudioBuffer<float> tone (2, length);

    for (int i = 0; i < length; ++i)
    {
        const auto envelope = 0.05f + 0.55f * (float) i / (float) length;
        const auto value = envelope * (float) std::sin (juce::MathConstants<double>::twoPi * 480.0 * i / sampleRate);
        tone.setSample (0, i, value);
        tone.setSample (1, i, 0.5f * value);
    }

    return tone;
}

bool writeSixteenBitWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

float rms (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    return audio.getRMSLevel (0, start, numSamples);
}

struct RenderCase
{
    const char* name;
    float speedControl;
    const char* speedPercent; // the same speed as velmar-render takes it
    float pitchA, pitchB, mix;
    bool loop;
};

std::ostream& operator<< (std::ostream& out, const RenderCase& c)
{
    return out << c.name;
}

// Records what the player reports, and runs the message loop until it has.
struct RenderReport final : Player::Listener
{
    void renderFinished (const juce::File& file, const juce::Result& outcome) override
    {
        finishedFile = file;
        result = outcome;
        finished = true;
    }

    bool waitForEnd (int timeoutMs)
    {
        for (int waited = 0; ! finished && waited < timeoutMs; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return finished;
    }

    bool finished = false;
    juce::File finishedFile;
    juce::Result result { juce::Result::ok() };
};
} // namespace

class PlayerRender : public ::testing::TestWithParam<RenderCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (writeSixteenBitWav (input, risingTone()));
        player.setOutputSampleRate (sampleRate);
        ASSERT_TRUE (player.loadNow (input).wasOk());
        player.addListener (&report);
    }

    void TearDown() override { player.removeListener (&report); }

    // The reference: the command-line renderer on the same file with the same settings.
    WavFiles::Contents renderWithTool (const RenderCase& c)
    {
        const auto reference = temp / "reference.wav";
        juce::ChildProcess tool;
        const juce::StringArray command { VELMAR_RENDER_PATH,
                                          input.getFullPathName(),
                                          reference.getFullPathName(),
                                          "--quiet",
                                          "--rate",
                                          "48000",
                                          "--speed",
                                          c.speedPercent,
                                          "--pitch",
                                          juce::String (c.pitchA),
                                          "--pitch-b",
                                          juce::String (c.pitchB),
                                          "--mix",
                                          juce::String (c.mix) };

        if (! tool.start (command) || ! tool.waitForProcessToFinish (60000) || tool.getExitCode() != 0)
        {
            ADD_FAILURE() << "velmar-render failed: " << tool.readAllProcessOutput();
            return {};
        }

        return WavFiles::read (reference);
    }

    TempFolder temp;
    juce::File input = temp / "rising.wav";
    juce::File output = temp / "saved.wav";
    Player player;
    RenderReport report;
};

// "save output" renders on its own thread; the file it leaves must be exactly what velmar-render
// makes of the same file and settings.
TEST_P (PlayerRender, HoldsTheSameSamplesAsTheCommandLineRender)
{
    const auto& c = GetParam();
    player.setSpeedControl (c.speedControl);
    player.setPitch (0, c.pitchA);
    player.setPitch (1, c.pitchB);
    player.setMix (c.mix);
    player.setLooping (c.loop);

    ASSERT_TRUE (player.startRender (output).wasOk());
    EXPECT_TRUE (player.isRendering());
    ASSERT_TRUE (report.waitForEnd (60000));
    ASSERT_TRUE (report.result.wasOk()) << report.result.getErrorMessage();
    EXPECT_EQ (report.finishedFile, output);
    EXPECT_FALSE (player.isRendering());

    EXPECT_EQ (player.getState(), WaveToVelmar::stopped);
    EXPECT_EQ (player.isLooping(), c.loop) << "the loop setting is back after the render";

    const auto saved = WavFiles::read (output);
    ASSERT_TRUE (saved.valid);
    EXPECT_EQ (saved.bitsPerSample, 16);
    EXPECT_EQ (saved.sampleRate, sampleRate);
    ASSERT_EQ (saved.audio.getNumChannels(), 2);

    const auto reference = renderWithTool (c);
    ASSERT_TRUE (reference.valid);

    // Both drive the same adapter code with the same settings and quantise the same floats, so
    // the files must agree sample for sample; a loop that ran on, a lost or repeated block, or
    // a missing tail changes the length or the samples.
    ASSERT_EQ (saved.audio.getNumSamples(), reference.audio.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (WavFiles::maxDifference (saved.audio, channel, reference.audio, channel), 0.0f)
            << "channel " << channel;

    // The range was rendered once (about half a second at 100 %, plus tails), and in the
    // requested direction: the tone grows, so forwards ends louder than it starts.
    const auto quarter = saved.audio.getNumSamples() / 4;
    ASSERT_GT (quarter, 4000);
    EXPECT_LT (saved.audio.getNumSamples(), 2 * 24000);
    const auto start = rms (saved.audio, quarter / 2, quarter), end = rms (saved.audio, 2 * quarter, quarter);
    const bool backwards = c.speedControl < -12.0f;
    EXPECT_EQ (backwards, start > end) << "rms of the second quarter " << start << ", of the third " << end;
}

// The engines carry state from one run into the next (phasors, counters, envelopes); each
// render starts them afresh, so the third render of a file is the first one, bit for bit.
TEST_P (PlayerRender, GivesTheSameFileEveryTime)
{
    const auto& c = GetParam();
    player.setSpeedControl (c.speedControl);
    player.setPitch (0, c.pitchA);
    player.setPitch (1, c.pitchB);
    player.setFormant (0, -3.0f);
    player.setMix (c.mix);
    player.setLooping (c.loop);

    std::vector<juce::MemoryBlock> files;

    for (const auto* name : { "first.wav", "second.wav", "third.wav" })
    {
        report.finished = false;
        ASSERT_TRUE (player.startRender (temp / name).wasOk());
        ASSERT_TRUE (report.waitForEnd (60000));
        ASSERT_TRUE (report.result.wasOk()) << report.result.getErrorMessage();
        files.emplace_back();
        ASSERT_TRUE ((temp / name).loadFileAsData (files.back()));
    }

    ASSERT_GT (files[0].getSize(), 10000u);
    EXPECT_TRUE (files[1] == files[0]) << "the second render differs from the first";
    EXPECT_TRUE (files[2] == files[0]) << "the third render differs from the first";
}

INSTANTIATE_TEST_SUITE_P (RenderTask, PlayerRender,
                          ::testing::Values (RenderCase { "Forwards", 0.0f, "100", 0.0f, 0.0f, 0.0f, false },
                                             RenderCase { "LoopOnRendersOnce", 0.0f, "100", 0.0f, 0.0f, 0.0f, true },
                                             RenderCase { "Backwards", -24.0f, "-100", 0.0f, 0.0f, 0.0f, false },
                                             RenderCase { "BackwardsLoopedWithBothConfigurations", -24.0f, "-100", 3.0f,
                                                          -2.0f, 0.5f, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
