/*
 * Runs the velmar-render executable as a child process on files written into a temporary folder,
 * then reads back its exit code, its stderr and the file it wrote, to check the command line's
 * contract. The fixture's SetUp writes four inputs: a stereo and a mono 441 Hz tone, a 22.05 kHz
 * tone and a text file. withPaths turns placeholders into their paths, so each parameter table
 * lists only options. Parameterised suites cover output shape, pitch, argument errors, direction
 * of play, output names and stereo parts. Successes are judged by the length, level or spectral
 * peak of the output; failures by one stderr line, exit code 1 and no file left behind. The
 * folder-count checks hold only while SetUp's four inputs are the folder's only other files.
 */
#include "helpers/ProcessRun.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TempFolder.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// Every input but lowRate is written at this rate, and the sample counts in the tables are counted
// at it.
constexpr double fileRate = 44100.0;
// 441 Hz at 44.1 kHz: an exact number of samples per cycle.
constexpr double toneFrequency = 441.0;
// One second at fileRate, so sample 44100 is the first one past the end: StartBeyondTheWave uses
// it, and EndBeyondTheWave uses 44101.
constexpr int fileLength = 44100;

using ProcessRun::Stream;

// Prepends the executable's path and leaves the arguments as they are; stream chooses which of the
// program's streams ends up in Result::text, and only the --help test reads Stream::output.
ProcessRun::Result runRender (const juce::StringArray& arguments, Stream stream = Stream::errors)
{
    juce::StringArray command { VELMAR_RENDER_PATH };
    command.addArray (arguments);
    return ProcessRun::run (command, stream);
}

// The same sine is copied into every channel at gain 1; length is in samples at rate, so tone (2,
// 22050.0, 22050) is one second long at 22.05 kHz.
juce::AudioBuffer<float> tone (int numChannels, double rate, int length)
{
    return TestWaves::toBuffer (TestSignals::interleave (TestSignals::sine (toneFrequency, rate, length),
                                                         std::vector<float> ((size_t) numChannels, 1.0f)),
                                numChannels);
}

// Copies one channel out because the SignalMeasure calls here take a std::vector of samples.
std::vector<float> channelSamples (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}

struct RenderToolTest : ::testing::Test
{
    // An ASSERT that fails in SetUp ends the test before its body runs, so no case ever works on a
    // missing input.
    void SetUp() override
    {
        ASSERT_TRUE (WavFiles::write (stereo, tone (2, fileRate, fileLength), fileRate));
        ASSERT_TRUE (WavFiles::write (mono, tone (1, fileRate, fileLength), fileRate));
        // A file rate the engine cannot run at: the render falls back to 48 kHz.
        ASSERT_TRUE (WavFiles::write (lowRate, tone (2, 22050.0, 22050), 22050.0));
        // Exists to be refused as "not an audio file", and to stand as the input whose failure
        // must leave an earlier output alone.
        ASSERT_TRUE (notAudio.replaceWithText ("these are notes, not sound\n"));
    }

    // Replaces the placeholders {in}, {mono}, {low}, {out}, {text} and {folder} by paths.
    juce::StringArray withPaths (const std::vector<const char*>& arguments) const
    {
        juce::StringArray result;

        // Each argument is replaced on its own, so a placeholder may sit inside a longer argument
        // such as "{folder}/out.mp3"; {missing} and {nofolder} name paths that are never created.
        for (const auto* argument : arguments)
            result.add (juce::String (argument)
                            .replace ("{in}", stereo.getFullPathName())
                            .replace ("{mono}", mono.getFullPathName())
                            .replace ("{low}", lowRate.getFullPathName())
                            .replace ("{out}", output.getFullPathName())
                            .replace ("{text}", notAudio.getFullPathName())
                            .replace ("{missing}", (folder / "missing.wav").getFullPathName())
                            .replace ("{nofolder}", (folder / "nowhere/out.wav").getFullPathName())
                            .replace ("{folder}", folder.get().getFullPathName()));

        return result;
    }

    // Declared before the File members on purpose: members are initialised in declaration order,
    // and each of them is built from folder.
    TempFolder folder;
    juce::File stereo = folder / "tone.wav";
    juce::File mono = folder / "mono.wav";
    juce::File lowRate = folder / "low.wav";
    juce::File notAudio = folder / "notes.txt";
    juce::File output = folder / "out.wav";
};

//==============================================================================
struct ShapeCase
{
    const char* name;
    std::vector<const char*> arguments;
    double expectedRate;
    int expectedChannels;
    int expectedBits;
    // Counted in output samples at expectedRate; e.g. UnplayableFileRateFallsBackTo48k turns 22050
    // samples at 22.05 kHz into one second at 48 kHz, that is 48000.
    double expectedLength;
    // Zero makes EXPECT_NEAR demand the exact count; for Slower, 0.01 of 44100 / 0.8 = 55125
    // allows ±551 samples.
    double lengthTolerance; // fraction of expectedLength
};

class RenderedFiles : public RenderToolTest, public ::testing::WithParamInterface<ShapeCase>
{};

TEST_P (RenderedFiles, HaveTheRateChannelsFormatAndLengthAsked)
{
    const auto& row = GetParam();

    const auto run = runRender (withPaths (row.arguments));

    ASSERT_EQ (run.exitCode, 0) << run.text;
    // ProcessRun reads the program through a pipe rather than a terminal, so any text at all here
    // is a stray warning or progress output.
    EXPECT_TRUE (run.text.isEmpty()) << "no progress bar when stderr is not a terminal: " << run.text;

    const auto written = WavFiles::read (output);
    ASSERT_TRUE (written.valid);
    EXPECT_EQ (written.sampleRate, row.expectedRate);
    EXPECT_EQ (written.audio.getNumChannels(), row.expectedChannels);
    EXPECT_EQ (written.bitsPerSample, row.expectedBits);
    EXPECT_NEAR (written.audio.getNumSamples(), row.expectedLength, row.expectedLength * row.lengthTolerance);
    // An RMS of at least 0.05 on the first channel rules out an output of the right shape that
    // holds only silence.
    EXPECT_GT (written.audio.getRMSLevel (0, 0, written.audio.getNumSamples()), 0.05f);
    // Counts only visible files: the four SetUp inputs and out.wav.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 5)
        << "the four inputs and the output, nothing left over";
}

// At unchanged speed and pitch the engine gives back exactly as many samples as it was fed, so
// those lengths are exact. Changed speeds stretch the range by 1 / speed and a changed pitch
// moves the end by the engine's last hop or so: 1 % is several times that.
INSTANTIATE_TEST_SUITE_P (
    Options, RenderedFiles,
    ::testing::Values (
        ShapeCase { "Defaults", { "{in}", "{out}" }, 44100.0, 2, 16, 44100.0, 0.0 },
        ShapeCase { "MonoStaysMono", { "{mono}", "{out}" }, 44100.0, 1, 16, 44100.0, 0.0 },
        ShapeCase { "RateAndFloat", { "{in}", "{out}", "--rate", "48000", "--float" }, 48000.0, 2, 32, 48000.0, 0.0 },
        ShapeCase { "UnplayableFileRateFallsBackTo48k", { "{low}", "{out}" }, 48000.0, 2, 16, 48000.0, 0.0 },
        ShapeCase { "Range", { "{in}", "{out}", "--start", "1000", "--end", "11000" }, 44100.0, 2, 16, 10000.0, 0.0 },
        ShapeCase { "Slower", { "{in}", "{out}", "--speed", "80" }, 44100.0, 2, 16, 44100.0 / 0.8, 0.01 },
        ShapeCase { "FasterWithPercentSign", { "{in}", "{out}", "--speed", "200%" }, 44100.0, 2, 16, 44100.0 / 2.0, 0.01 },
        ShapeCase { "Backwards", { "{in}", "{out}", "--speed", "-50" }, 44100.0, 2, 16, 44100.0 / 0.5, 0.01 },
        ShapeCase {
            "Quiet", { "{in}", "{out}", "--quiet", "--pitch", "3", "--formant", "-3" }, 44100.0, 2, 16, 44100.0, 0.01 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct PitchCase
{
    const char* name;
    std::vector<const char*> arguments;
    double expectedFrequency;
};

class PitchedRenders : public RenderToolTest, public ::testing::WithParamInterface<PitchCase>
{};

TEST_P (PitchedRenders, MoveTheToneToTheExpectedFrequency)
{
    const auto& row = GetParam();
    // The inputs come first and the case's options after them; the options go through withPaths
    // only to become juce::Strings.
    auto arguments = withPaths ({ "{in}", "{out}" });
    arguments.addArray (withPaths (row.arguments));

    const auto run = runRender (arguments);

    ASSERT_EQ (run.exitCode, 0) << run.text;
    const auto written = WavFiles::read (output);
    ASSERT_TRUE (written.valid);
    // The 8192-sample window below starts 4096 samples before the middle, so more than 16384
    // samples keeps it at least 4096 samples clear of both ends.
    ASSERT_GT (written.audio.getNumSamples(), 16384);

    // Measured in the middle, away from the engine's start and tail.
    const auto peak = SignalMeasure::peakFrequency (channelSamples (written.audio, 0), written.sampleRate,
                                                    written.audio.getNumSamples() / 2 - 4096, 8192, 50.0, 5000.0);
    // Half a percent is a twelfth of a semitone: far inside the nearest wrong answer (a
    // semitone off is 6 %), far outside the estimator's error.
    EXPECT_NEAR (peak, row.expectedFrequency, row.expectedFrequency * 0.005);
}

// Expected peaks follow from semitones alone: FifthDownAtHalfSpeed expects 441 × 2^(-7/12), about
// 294.3 Hz, whatever the speed. The two configuration cases expect B's shift when --mix is 1.
INSTANTIATE_TEST_SUITE_P (
    Shifts, PitchedRenders,
    ::testing::Values (
        PitchCase { "Unchanged", {}, 441.0 }, PitchCase { "OctaveUp", { "--pitch", "12" }, 882.0 },
        PitchCase { "FifthDownAtHalfSpeed", { "--pitch", "-7", "--speed", "50" }, 441.0 * std::pow (2.0, -7.0 / 12.0) },
        PitchCase { "NaturalisedKeepsThePitch", { "--pitch", "5", "--naturalise" }, 441.0 * std::pow (2.0, 5.0 / 12.0) },
        PitchCase { "ConfigurationBAtFullMix", { "--pitch-b", "12", "--mix", "1" }, 882.0 },
        PitchCase { "EqualPitchesIgnoreTheMix",
                    { "--pitch", "4", "--pitch-b", "4", "--formant-b", "6", "--mix", "1" },
                    441.0 * std::pow (2.0, 4.0 / 12.0) }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct ErrorCase
{
    const char* name;
    std::vector<const char*> arguments;
    // May hold {folder}, which the test swaps for the real path before it searches the message.
    const char* names;  // the option or file the message must name
    const char* reason; // and words of its reason
};

class Errors : public RenderToolTest, public ::testing::WithParamInterface<ErrorCase>
{};

TEST_P (Errors, GiveOneLineExitCodeOneAndNoOutput)
{
    const auto& row = GetParam();

    const auto run = runRender (withPaths (row.arguments));

    EXPECT_EQ (run.exitCode, 1);
    // Together with the next check, the whole message must be exactly one newline-terminated line.
    EXPECT_TRUE (run.text.endsWith ("\n")) << run.text;
    EXPECT_EQ (run.text.trimEnd().indexOfChar ('\n'), -1) << "one line only: " << run.text;
    EXPECT_TRUE (run.text.contains (juce::String (row.names).replace ("{folder}", folder.get().getFullPathName())))
        << run.text;
    EXPECT_TRUE (run.text.contains (row.reason)) << run.text;
    EXPECT_FALSE (output.exists());
    // Without ignoreHiddenFiles a hidden temporary beside the output is counted too, so anything
    // above SetUp's four inputs fails this check.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 4) << "no partial or temporary file";
}

// Ranges are in samples and the end is exclusive, as the Range shape case shows: 1000 to 11000
// gives 10000 samples. That is why an end equal to the start is refused as "not after --start".
INSTANTIATE_TEST_SUITE_P (
    Arguments, Errors,
    ::testing::Values (
        ErrorCase { "NoArguments", {}, "INPUT", "OUTPUT" }, ErrorCase { "OnlyInput", { "{in}" }, "INPUT", "OUTPUT" },
        ErrorCase { "ExtraArgument", { "{in}", "{out}", "extra" }, "extra", "unexpected" },
        ErrorCase { "UnknownOption", { "{in}", "{out}", "--tempo", "3" }, "--tempo", "unknown option" },
        ErrorCase { "MissingValue", { "{in}", "{out}", "--pitch" }, "--pitch", "needs a value" },
        ErrorCase { "PitchNotANumber", { "{in}", "{out}", "--pitch", "high" }, "--pitch", "not a number" },
        ErrorCase { "PitchOutOfRange", { "{in}", "{out}", "--pitch", "30" }, "--pitch", "outside -24 ... 24" },
        ErrorCase { "FormantBOutOfRange", { "{in}", "{out}", "--formant-b", "-24.5" }, "--formant-b", "outside" },
        ErrorCase { "MixOutOfRange", { "{in}", "{out}", "--mix", "1.5" }, "--mix", "outside 0 ... 1" },
        ErrorCase { "SpeedTooSlow", { "{in}", "{out}", "--speed", "10" }, "--speed", "outside 25 ... 400" },
        ErrorCase { "SpeedZero", { "{in}", "{out}", "--speed", "0" }, "--speed", "outside" },
        ErrorCase { "BackwardsTooFast", { "{in}", "{out}", "--speed", "-150" }, "--speed", "-100 ... -25" },
        ErrorCase { "SpeedNotANumber", { "{in}", "{out}", "--speed", "fast" }, "--speed", "not a number" },
        ErrorCase { "RateOutOfRange", { "{in}", "{out}", "--rate", "8000" }, "--rate", "outside 32000 ... 196000" },
        ErrorCase { "RateNotWhole", { "{in}", "{out}", "--rate", "44100.5" }, "--rate", "not a whole number" },
        ErrorCase { "NegativeStart", { "{in}", "{out}", "--start", "-1" }, "--start", "below 0" },
        ErrorCase { "StartBeyondTheWave", { "{in}", "{out}", "--start", "44100" }, "--start", "not inside the wave" },
        ErrorCase { "EndBeyondTheWave", { "{in}", "{out}", "--end", "44101" }, "--end", "beyond the end" },
        ErrorCase {
            "EndNotAfterStart", { "{in}", "{out}", "--start", "2000", "--end", "2000" }, "--end", "not after --start" },
        ErrorCase {
            "NaturaliseWithFormant", { "{in}", "{out}", "--naturalise", "--formant", "2" }, "--naturalise", "--formant" },
        ErrorCase { "InputMissing", { "{missing}", "{out}" }, "missing.wav", "no such file" },
        ErrorCase { "InputNotAudio", { "{text}", "{out}" }, "notes.txt", "not an audio file" },
        ErrorCase { "InputIsAFolder", { "{folder}", "{out}" }, "{folder}", "is a folder" },
        ErrorCase { "OutputFolderMissing", { "{in}", "{nofolder}" }, "nowhere", "folder does not exist" },
        ErrorCase { "OutputIsAFolder", { "{in}", "{folder}" }, "{folder}", "is a folder" },
        ErrorCase { "OutputFormatUnknown", { "{in}", "{folder}/out.mp3" }, "out.mp3", "not a format Velmar writes" },
        ErrorCase { "FloatFlac", { "{in}", "{folder}/out.flac", "--bits", "32" }, "out.flac", "16 or 24 bits" },
        ErrorCase { "QualityForWav", { "{in}", "{out}", "--quality", "3" }, "out.wav", "no quality" },
        ErrorCase {
            "QualityOutOfRange", { "{in}", "{folder}/out.ogg", "--quality", "11" }, "--quality", "outside 0 ... 10" },
        ErrorCase {
            "FloatContradictsBits", { "{in}", "{out}", "--float", "--bits", "24" }, "--float", "contradicts --bits 24" },
        ErrorCase { "PartUnknown", { "{in}", "{out}", "--part", "middle" }, "--part", "not sides, centre" },
        ErrorCase { "PartBeyondRight", { "{in}", "{out}", "--part", "1.5" }, "--part", "position from -1 to 1" },
        ErrorCase { "PartWidthTooWide", { "{in}", "{out}", "--part-width", "2" }, "--part-width", "outside 0.05 ... 1" },
        ErrorCase { "PartAmountAbove", { "{in}", "{out}", "--part-amount", "120" }, "--part-amount", "outside 0 ... 100" },
        ErrorCase { "BandUpsideDown", { "{in}", "{out}", "--band", "9000-120" }, "--band", "LOW below HIGH" },
        ErrorCase { "FocusWithoutHigh", { "{in}", "{out}", "--focus", "300" }, "--focus", "LOW-HIGH" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderToolTest, AFailedRenderLeavesAnExistingOutputUntouched)
{
    // Seeds the target with text, so that any write, even a partial one, would change what is read
    // back.
    ASSERT_TRUE (output.replaceWithText ("an earlier render"));

    const auto run = runRender (withPaths ({ "{text}", "{out}" }));

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");
}

TEST_F (RenderToolTest, HelpPrintsUsageAndSucceeds)
{
    // The only call that reads standard output: usage goes there, while errors and warnings go to
    // stderr.
    const auto run = runRender ({ "--help" }, Stream::output);

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.text.startsWith ("usage: velmar-render INPUT OUTPUT")) << run.text;

    // Each option and each output extension must at least be mentioned somewhere in the usage
    // text.
    for (const auto* option :
         { "--speed",   "--pitch", "--formant", "--naturalise", "--pitch-b", "--formant-b", "--mix",
           "--session", "--loop",  "--start",   "--end",        "--rate",    "--bits",      "--float",
           "--quality", "--quiet", ".wav",      ".aiff",        ".flac",     ".ogg" })
        EXPECT_TRUE (run.text.contains (option)) << option;
}
} // namespace

//==============================================================================
// A negative --speed always plays backwards, the slowest backwards speed included. Judged by the
// direction itself: a tone followed by silence, played backwards, has its sound at the end.
struct DirectionCase
{
    const char* name;
    const char* speed;
    bool backwards;
};

class RenderDirections : public RenderToolTest, public ::testing::WithParamInterface<DirectionCase>
{};

TEST_P (RenderDirections, FollowTheSignOfTheSpeed)
{
    const auto& row = GetParam();
    // Mono, so channel 0 is the whole signal that is measured below.
    auto material = tone (1, fileRate, fileLength);
    // clear (channel, start, count) silences samples 22050 to 44099, leaving half a second of tone
    // followed by half a second of silence.
    material.clear (0, fileLength / 2, fileLength / 2); // the tone's first half, then silence
    const auto input = folder / "half.wav";
    ASSERT_TRUE (WavFiles::write (input, material, fileRate));

    const auto run = runRender ({ input.getFullPathName(), output.getFullPathName(), "--speed", row.speed });
    ASSERT_EQ (run.exitCode, 0) << run.text;

    const auto written = WavFiles::read (output);
    ASSERT_TRUE (written.valid);
    const auto half = written.audio.getNumSamples() / 2;
    // Both halves have the same length half, so their RMS values compare directly; a leftover odd
    // sample at the end is ignored.
    const auto first = written.audio.getRMSLevel (0, 0, half), second = written.audio.getRMSLevel (0, half, half);

    // The loud half carries the tone; the other holds the silence and, at slow speeds, the first
    // stretch of the tone too (the halves of the output are not the halves of the input) and the
    // engine's tail. Twice the level tells them apart at every speed here.
    EXPECT_EQ (second > first, row.backwards) << "rms of the first half " << first << ", of the second " << second;
    // Stops the direction check from passing on a near tie, for example two halves that both hold
    // mostly tone.
    EXPECT_GT (juce::jmax (first, second), 2.0f * juce::jmin (first, second));
}

// Both signs are tried at the slowest speed, 25, and at 100; "-60%" also shows that a percent sign
// is accepted on a negative speed.
INSTANTIATE_TEST_SUITE_P (Speeds, RenderDirections,
                          ::testing::Values (DirectionCase { "Forwards25", "25", false },
                                             DirectionCase { "Backwards25", "-25", true },
                                             DirectionCase { "Backwards60", "-60%", true },
                                             DirectionCase { "Backwards100", "-100", true },
                                             DirectionCase { "Forwards100", "100", false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderToolTest, RefusesToWriteOverItsInput)
{
    // The input is compared byte for byte afterwards, so even a rewrite with identical audio but a
    // new header would fail.
    juce::MemoryBlock before;
    ASSERT_TRUE (stereo.loadFileAsData (before));

    const auto run = runRender ({ stereo.getFullPathName(), stereo.getFullPathName() });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.text.contains ("this is the input file")) << run.text;
    juce::MemoryBlock after;
    ASSERT_TRUE (stereo.loadFileAsData (after));
    EXPECT_TRUE (before == after) << "the input is untouched";
}

//==============================================================================
// Output names at the edges of what a file system takes and a shell passes.
struct OutputNameCase
{
    const char* name;
    // Counted in bytes; every character used here is ASCII, so bytes and characters agree.
    int nameBytes;       // of the output's name, extension included
    const char* leading; // what the name begins with
    bool afterDashDash;  // given after "--"
};

class OutputNames : public RenderToolTest, public ::testing::WithParamInterface<OutputNameCase>
{};

TEST_P (OutputNames, AreWrittenAsGiven)
{
    const auto& row = GetParam();
    const juce::String extension (".wav");
    // Fills the name up to nameBytes: Name255Bytes gets 255 − 4 − 0 = 251 n's and
    // DashAfterDashDash gets 20 − 4 − 5 = 11.
    const auto stemBytes = row.nameBytes - (int) extension.length() - (int) std::strlen (row.leading);
    const auto target = folder.get().getChildFile (row.leading + juce::String::repeatedString ("n", stemBytes)
                                                   + extension);

    // Options come before the positional arguments, and --end 4410 keeps the render to a tenth of
    // a second.
    juce::StringArray arguments { "--end", "4410", stereo.getFullPathName() };

    // The "--" goes before the output name only, so the input path is still read as an ordinary
    // positional argument.
    if (row.afterDashDash)
        arguments.add ("--");

    // A relative name, so that a leading dash is what the program sees first.
    arguments.add (target.getFileName());
    // The working directory is shared by the whole test process. It is put back at once, before
    // any ASSERT could leave the test early, so later tests that build relative paths are not
    // affected.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.get().setAsCurrentWorkingDirectory();
    const auto run = runRender (arguments);
    previous.setAsCurrentWorkingDirectory();

    EXPECT_EQ (run.exitCode, 0) << run.text;
    EXPECT_TRUE (target.existsAsFile());
}

// 241 to 255 bytes were refused ("no permission...") when the hidden temporary beside the target
// outgrew the 255 bytes a name may have; a name starting with a dash was taken as an option even
// after "--".
INSTANTIATE_TEST_SUITE_P (Edges, OutputNames,
                          ::testing::Values (OutputNameCase { "Name241Bytes", 241, "", false },
                                             OutputNameCase { "Name255Bytes", 255, "", false },
                                             OutputNameCase { "DashAfterDashDash", 20, "-take", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderToolTest, ANameThatIsNotUtf8IsRefusedWithTheReason)
{
    // "take\xe9.wav" in Latin-1: the byte before ".wav" begins a UTF-8 sequence that is cut short.
    const auto command = "exec '" + juce::String (VELMAR_RENDER_PATH) + "' '" + stereo.getFullPathName()
                         + "' \"$(printf '" + folder.get().getFullPathName() + "/take\\351.wav')\"";
    // Run through sh so that printf can put the raw byte into the argument list; exec makes the
    // shell's exit code the render's own.
    const auto run = ProcessRun::run ({ "sh", "-c", command });

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.text.contains ("argument 2 is not UTF-8 text")) << run.text;
}

namespace
{
// --part on three tones: hard left, centre and hard right, each at its own frequency.
struct PartCase
{
    const char* name;
    std::vector<const char*> arguments;
    // Indexed like hz below: which of the three tones the output must still hold.
    std::array<bool, 3> kept;      // left, centre, right
    const char* session = nullptr; // written to {folder}/part.velmar
};

class PartRenders : public RenderToolTest, public ::testing::WithParamInterface<PartCase>
{};

TEST_P (PartRenders, KeepOnlyThePartAsked)
{
    const auto& row = GetParam();
    const std::array<double, 3> hz { 441.0, 661.5, 882.0 };
    // The centre tone goes into both channels at about 0.7071 (−3 dB), while the outer tones are
    // in one channel only.
    const std::array<std::vector<float>, 3> gains { { { 1.0f, 0.0f }, { 0.7071f, 0.7071f }, { 0.0f, 1.0f } } };
    // Interleaved stereo, frames of left then right; each tone has amplitude 0.25, so a channel
    // peaks near 0.25 + 0.177 ≈ 0.43 and never clips.
    std::vector<float> mix ((size_t) fileLength * 2, 0.0f);
    for (size_t t = 0; t < hz.size(); ++t)
    {
        const auto placed = TestSignals::interleave (TestSignals::sine (hz[t], fileRate, fileLength, 0.25f), gains[t]);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += placed[i];
    }
    const auto input = TestWaves::toBuffer (mix, 2);
    // Overwrites SetUp's stereo tone, so {in} now names the three-tone mix.
    ASSERT_TRUE (WavFiles::write (stereo, input, fileRate));

    if (row.session != nullptr)
    {
        ASSERT_TRUE ((folder / "part.velmar").replaceWithText (row.session));
    }

    // --float gives 32-bit samples, as the RateAndFloat shape case shows.
    auto arguments = withPaths ({ "{in}", "{out}", "--float" });
    arguments.addArray (withPaths (row.arguments));
    const auto run = runRender (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.text;
    const auto rendered = WavFiles::read (output);
    ASSERT_TRUE (rendered.valid);

    // Samples 10000 to 26383 lie inside the one-second file, away from its start and end.
    constexpr int length = 16384, start = 10000;
    for (size_t t = 0; t < hz.size(); ++t)
    {
        // The tone's loudest channel against the input: kept within 1 dB (the engine at 100 % is
        // transparent well within that), removed by 30 dB (a part that misses its place takes a
        // few dB at most).
        const int channel = t == 2 ? 1 : 0;
        const auto in = SignalMeasure::magnitudeSpectrum (channelSamples (input, channel), start, length, length);
        const auto out = SignalMeasure::magnitudeSpectrum (channelSamples (rendered.audio, channel), start, length,
                                                           length);
        // Nearest FFT bin to the tone: 441 × 16384 / 44100 = 163.84, which rounds to bin 164;
        // 661.5 gives bin 246 and 882 gives bin 328.
        const auto bin = (size_t) std::lround (hz[t] * length / fileRate);
        // Same bin and window in input and output, so the ratio is the render's change in level at
        // that frequency.
        const auto changeDb = 20.0 * std::log10 (out[bin] / in[bin]);
        if (row.kept[t])
        {
            EXPECT_NEAR (changeDb, 0.0, 1.0) << hz[t] << " Hz";
        }
        else
        {
            EXPECT_LT (changeDb, -30.0) << hz[t] << " Hz";
        }
    }
}

// Outside --band every tone is kept. That is why SidesAboveTheBand (700 to 9000 Hz) keeps the
// centre tone at 661.5 Hz. In the last case a 0 to 500 Hz band would likewise keep both upper
// tones, so dropping them shows the option's band replaced the session's.
INSTANTIATE_TEST_SUITE_P (
    Parts, PartRenders,
    ::testing::Values (PartCase { "Sides", { "--part", "sides" }, { true, false, true } },
                       PartCase { "Centre", { "--part", "centre" }, { false, true, false } },
                       PartCase { "Left", { "--part", "-1", "--part-width", "0.3" }, { true, false, false } },
                       PartCase { "SidesAboveTheBand", { "--part", "sides", "--band", "700-9000" }, { true, true, true } },
                       PartCase { "SidesFromASession",
                                  { "--session", "{folder}/part.velmar" },
                                  { true, false, true },
                                  R"({ "velmar": "session", "A": { "part": "sides", "part-width": 0.25 } })" },
                       PartCase { "SessionPositionWithTheBandOfTheOption",
                                  { "--session", "{folder}/part.velmar", "--band", "0-9000" },
                                  { false, false, true },
                                  R"({ "velmar": "session", "A": { "part": 1, "part-width": 0.3, "band": "0-500" } })" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RenderToolTest, APartOfAOneChannelFileWarnsAndRendersTheWhole)
{
    // A mono file has no sides, so the render is expected to go ahead and report the problem on
    // stderr.
    const auto run = runRender (withPaths ({ "{mono}", "{out}", "--part", "sides" }));
    EXPECT_EQ (run.exitCode, 0) << run.text;
    EXPECT_TRUE (run.text.contains ("--part: one channel")) << run.text;
    EXPECT_TRUE (output.existsAsFile());
}
} // namespace
