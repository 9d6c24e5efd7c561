#include "helpers/ProcessRun.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TempFolder.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

// velmar-render --session: a session file written as the README describes it, by hand, gives
// the render its speed, pitch and play range, or one of its named loops.

namespace
{
constexpr double fileRate = 44100.0;
// 441 Hz at 44.1 kHz: an exact number of samples per cycle.
constexpr double toneFrequency = 441.0;
constexpr int fileLength = 2 * 44100;

// Speed 80 %, configuration A an octave up; the play range 0.25 ... 1.75 s; two loops.
constexpr const char* lesson = R"({
    "velmar": "session",
    "version": 1,
    "file": { "name": "tone.wav", "fingerprint": "" },
    "speed": 80,
    "A": { "pitch": 12, "formant": 0 },
    "range": { "start": 0.25, "end": 1.75 },
    "loops": [
        { "name": "Riff", "start": 0.5, "end": 1.0 },
        { "name": "Last bar", "start": 1.5, "end": 2.0 }
    ]
})";

ProcessRun::Result runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { VELMAR_RENDER_PATH };
    command.addArray (arguments);
    return ProcessRun::run (command, ProcessRun::Stream::errors);
}

struct RenderSessionTest : ::testing::Test
{
    void SetUp() override
    {
        const auto tone = TestWaves::toBuffer (
            TestSignals::interleave (TestSignals::sine (toneFrequency, fileRate, fileLength), { 1.0f, 1.0f }), 2);
        ASSERT_TRUE (WavFiles::write (input, tone, fileRate));
        ASSERT_TRUE (session.replaceWithText (lesson));
    }

    juce::StringArray arguments (const std::vector<const char*>& extra) const
    {
        juce::StringArray result { input.getFullPathName(), output.getFullPathName(), "--session",
                                   session.getFullPathName() };

        for (auto* argument : extra)
            result.add (argument);

        return result;
    }

    TempFolder folder;
    juce::File input = folder / "tone.wav";
    juce::File session = folder / "lesson.velmar";
    juce::File output = folder / "out.wav";
};

struct SessionCase
{
    const char* name;
    std::vector<const char*> extra;
    double seconds; // of the file that is rendered
    double speedPercent;
    double frequency;
};

class SessionRenders : public RenderSessionTest, public ::testing::WithParamInterface<SessionCase>
{};

TEST_P (SessionRenders, TakeTheSessionsSpeedPitchAndRange)
{
    const auto& row = GetParam();

    const auto run = runRender (arguments (row.extra));

    ASSERT_EQ (run.exitCode, 0) << run.text;
    EXPECT_TRUE (run.text.isEmpty()) << "a session that fits its file raises no warning: " << run.text;

    const auto written = WavFiles::read (output);
    ASSERT_TRUE (written.valid);

    // The engine ends a range up to two of its 256-sample hops short of length / speed; a wrong
    // range or speed is off by thousands.
    EXPECT_NEAR (written.audio.getNumSamples(), row.seconds * fileRate * 100.0 / row.speedPercent, 2 * 256);

    const auto* samples = written.audio.getReadPointer (0);
    const std::vector<float> left (samples, samples + written.audio.getNumSamples());
    const auto peak = SignalMeasure::peakFrequency (left, fileRate, written.audio.getNumSamples() / 2 - 4096, 8192,
                                                    50.0, 5000.0);

    // Half a percent is a twelfth of a semitone: an octave not applied is 100 % off.
    EXPECT_NEAR (peak, row.frequency, row.frequency * 0.005);
}

INSTANTIATE_TEST_SUITE_P (
    Options, SessionRenders,
    ::testing::Values (
        SessionCase { "PlayRange", {}, 1.5, 80.0, 882.0 },
        SessionCase { "NamedLoop", { "--loop", "Riff" }, 0.5, 80.0, 882.0 },
        SessionCase { "NameWithASpace", { "--loop", "Last bar" }, 0.5, 80.0, 882.0 },
        SessionCase { "OptionsBesideItWin", { "--loop", "Riff", "--speed", "100", "--pitch", "0" }, 0.5, 100.0, 441.0 },
        SessionCase { "StartAndEndBesideItWin", { "--start", "0", "--end", "22050" }, 0.5, 80.0, 882.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

struct SessionErrorCase
{
    const char* name;
    const char* sessionText; // nullptr: no session file at all
    std::vector<const char*> extra;
    const char* reason;
};

class SessionErrors : public RenderSessionTest, public ::testing::WithParamInterface<SessionErrorCase>
{};

TEST_P (SessionErrors, GiveOneLineAndNoOutput)
{
    const auto& row = GetParam();

    if (row.sessionText == nullptr)
        ASSERT_TRUE (session.deleteFile());
    else
        ASSERT_TRUE (session.replaceWithText (row.sessionText));

    const auto run = runRender (arguments (row.extra));

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.text.trimEnd().indexOfChar ('\n'), -1) << "one line only: " << run.text;
    EXPECT_TRUE (run.text.contains (row.reason)) << run.text;
    EXPECT_FALSE (output.exists());
}

INSTANTIATE_TEST_SUITE_P (
    Files, SessionErrors,
    ::testing::Values (
        SessionErrorCase { "UnknownLoop", lesson, { "--loop", "Chorus" }, "--loop: no loop named 'Chorus' in" },
        SessionErrorCase { "UnknownLoopListsTheOthers", lesson, { "--loop", "riff" }, "(it has 'Riff', 'Last bar')" },
        SessionErrorCase { "MissingSession", nullptr, {}, "lesson.velmar: the file is not there" },
        SessionErrorCase { "DamagedSession", "{ \"velmar\": \"session\", \"speed\": ", {}, "--session: " },
        SessionErrorCase { "NotASession", "<xml/>", {}, "it is not a session file" },
        // Shorter than a sample: it rendered the rest of the file, or nothing, with exit 0.
        SessionErrorCase { "RangeShorterThanASample",
                           R"({ "velmar": "session", "range": { "start": 1, "end": 1.000001 } })",
                           {},
                           "--session: its play range: the range 1.000000 to 1.000001 s holds no sample at 44100 Hz" },
        SessionErrorCase { "LoopShorterThanASample",
                           R"({ "velmar": "session", "loops": [ { "name": "Tick", "start": 1, "end": 1.000001 } ] })",
                           { "--loop", "Tick" },
                           "--loop: 'Tick': the range 1.000000 to 1.000001 s holds no sample" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderSessionTest, LoopWithoutASessionIsRefused)
{
    const auto run = runRender ({ input.getFullPathName(), output.getFullPathName(), "--loop", "Riff" });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.text.contains ("--loop: names a loop of a session and needs --session")) << run.text;
}

// Another file's session with a loop beyond this one's end: the rest is used, and one warning
// line says what was left out.
TEST_F (RenderSessionTest, ASessionThatDoesNotQuiteFitWarnsInOneLineAndRenders)
{
    ASSERT_TRUE (session.replaceWithText (R"({ "velmar": "session", "file": { "name": "other.wav", "fingerprint": "1-2-3" },
                                              "speed": 50, "mix": 7,
                                              "loops": [ { "name": "Beyond", "start": 2.5, "end": 3 },
                                                         { "name": "Riff", "start": 0.5, "end": 1.0 } ] })"));

    const auto run = runRender (arguments ({ "--loop", "Riff" }));

    ASSERT_EQ (run.exitCode, 0) << run.text;
    EXPECT_EQ (
        run.text,
        "velmar-render: warning: lesson.velmar: made for other.wav; left out the mix and 1 loop outside the wave\n");
    EXPECT_NEAR (WavFiles::read (output).audio.getNumSamples(), 0.5 * fileRate * 2.0, 2 * 256);
}
} // namespace
