// velmar-render --analyse driven as a script drives it: a real file in, JSON out, parsed.

#include "MusicSignals.h"
#include "JsonNumbers.h"
#include "helpers/ProcessRun.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

namespace
{
// Every test file is written and analysed at this rate.
constexpr double rate = 44100.0;

ProcessRun::Result analyseCommand (const juce::StringArray& arguments, ProcessRun::Stream stream)
{
    // The built velmar-render runs as a separate process, the way a script would call it.
    juce::StringArray command { VELMAR_RENDER_PATH };
    command.addArray (arguments);
    // Only the chosen stream's text comes back: standard output for the JSON, standard error for
    // misuse messages.
    return ProcessRun::run (command, stream);
}

TEST (AnalyseCommand, PrintsTheGridKeyAndTuningAsJson)
{
    TempFolder folder;
    const auto file = folder / "pulse.wav";
    // Twenty seconds at 120 BPM in bars of three: 40 pulses, with every third one a downbeat.
    ASSERT_TRUE (WavFiles::write (file, MusicSignals::pulse (2, rate, 20.0, 120.0, 3), rate));

    // The JSON is read from standard output alone.
    const auto run = analyseCommand ({ "--analyse", "--quiet", file.getFullPathName() }, ProcessRun::Stream::output);
    ASSERT_EQ (run.exitCode, 0);
    const auto json = juce::JSON::parse (run.text);
    ASSERT_TRUE (json.isObject()) << run.text;

    // Each field must be present, even one whose value may be null.
    for (const auto* field : { "bpm", "beats", "downbeats", "meter", "key", "tuning_cents" })
        EXPECT_TRUE (json.hasProperty (field)) << field;

    // The pulse is at 120 BPM in bars of three, over an A minor chord at A = 440 Hz. The bpm is
    // printed to a tenth; beats on 11.6 ms frames give 120.2 (see BadInputTest).
    EXPECT_NEAR ((double) json["bpm"], 120.0, 1.0);
    EXPECT_EQ ((int) json["meter"], 3);
    EXPECT_EQ (json["key"].toString(), "A minor");
    EXPECT_NEAR ((double) json["tuning_cents"], 0.0, 1.0);

    const auto beats = jsonNumbers (json["beats"]);
    const auto downbeats = jsonNumbers (json["downbeats"]);
    // More than 30 of the 40 pulses must be reported as beats.
    ASSERT_GT (beats.size(), 30u);
    EXPECT_TRUE (std::is_sorted (beats.begin(), beats.end()));

    // Every downbeat is one of the beats, three beats apart.
    for (const auto downbeat : downbeats)
        EXPECT_NE (std::find (beats.begin(), beats.end(), downbeat), beats.end()) << downbeat;

    // Three beats at 0.5 s each make 1.5 s between downbeats, allowed within 50 ms.
    for (size_t i = 1; i < downbeats.size(); ++i)
        EXPECT_NEAR (downbeats[i] - downbeats[i - 1], 1.5, 0.05);
}

// Ten seconds of silence: nothing found prints as JSON null, which parses to a void var.
TEST (AnalyseCommand, SaysNullWhereNothingWasFound)
{
    TempFolder folder;
    const auto file = folder / "silence.wav";
    ASSERT_TRUE (WavFiles::write (file, MusicSignals::silence (2, rate, 10.0), rate));

    const auto run = analyseCommand ({ "--analyse", file.getFullPathName() }, ProcessRun::Stream::output);
    ASSERT_EQ (run.exitCode, 0);
    const auto json = juce::JSON::parse (run.text);
    ASSERT_TRUE (json.isObject()) << run.text;
    EXPECT_TRUE (json["bpm"].isVoid());
    EXPECT_TRUE (json["meter"].isVoid());
    EXPECT_TRUE (json["key"].isVoid());
    EXPECT_TRUE (json["tuning_cents"].isVoid());
    // beats stays an empty array rather than null, so a script can iterate over it without a
    // check.
    EXPECT_EQ (jsonNumbers (json["beats"]).size(), 0u);
    EXPECT_TRUE (json["beats"].isArray());
}

// One wrong command line, a text its error message must contain, and a name for the test case.
struct Misuse
{
    const char* name;
    juce::StringArray arguments;
    const char* message;
};

class AnalyseCommandMisuse : public ::testing::TestWithParam<Misuse>
{};

TEST_P (AnalyseCommandMisuse, FailsWithOneLineAndExitCodeOne)
{
    const auto run = analyseCommand (GetParam().arguments, ProcessRun::Stream::errors);
    EXPECT_EQ (run.exitCode, 1);
    // missingFile expects the path to be named; anOutputToo and renderOption expect the rejected
    // argument to be echoed back.
    EXPECT_TRUE (run.text.contains (GetParam().message)) << run.text;
    // After trimming, the error must be exactly one line.
    EXPECT_EQ (juce::StringArray::fromLines (run.text.trim()).size(), 1) << run.text;
}

// Each case's name becomes the test name.
INSTANTIATE_TEST_SUITE_P (
    Cases, AnalyseCommandMisuse,
    ::testing::Values (Misuse { "missingFile", { "--analyse", "/nonexistent/velmar-song.wav" }, "velmar-song.wav" },
                       Misuse { "noInput", { "--analyse" }, "needs an INPUT" },
                       Misuse { "anOutputToo", { "--analyse", "in.wav", "out.wav" }, "out.wav" },
                       Misuse { "renderOption", { "--analyse", "--speed", "50", "in.wav" }, "--speed" }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
