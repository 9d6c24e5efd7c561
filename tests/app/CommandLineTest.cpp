/*
 * Two tables drive the checks. The first hands argument lists straight to CommandLine::parse and
 * compares the action, the file it resolves and a fragment of any refusal. The second starts the
 * built program through env with DISPLAY removed and compares the exit code and the first line of
 * the chosen stream. Each row's name becomes its test name.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "helpers/ProcessRun.h"

// What `velmar` makes of its arguments, and the built program answering --help and --version
// where there is no display at all.

namespace
{
using Action = CommandLine::Action;

// One parse case. A null fileToOpen means parse must return a default juce::File, and a null
// problem means the refusal text is not looked at.
struct ArgumentsCase
{
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    const char* fileToOpen; // relative to the working directory; nullptr: none
    const char* problem;    // words of the refusal; nullptr: none
};

class CommandLineParsing : public ::testing::TestWithParam<ArgumentsCase>
{};

TEST_P (CommandLineParsing, TellsWhatToDo)
{
    const auto& row = GetParam();
    juce::StringArray arguments;
    for (const auto* argument : row.arguments)
        arguments.add (argument);

    const auto parsed = CommandLine::parse (arguments);

    EXPECT_EQ (parsed.action, row.action);
    // The expected file goes through getChildFile for both relative and absolute rows, so
    // "/music/song.flac" only matches if getChildFile returns an absolute path unchanged.
    EXPECT_EQ (parsed.fileToOpen, row.fileToOpen == nullptr
                                      ? juce::File()
                                      : juce::File::getCurrentWorkingDirectory().getChildFile (row.fileToOpen));

    // Only a substring is checked, so a refusal may wrap the fragment in more words, such as a
    // pointer to --help.
    if (row.problem != nullptr)
    {
        EXPECT_TRUE (parsed.problem.contains (row.problem)) << parsed.problem;
    }
}

// The rows pin down precedence: help beats version, version ignores a file beside it, an unknown
// option beats help, two files are refused, and "--" turns a dash-led name into a file.
INSTANTIATE_TEST_SUITE_P (
    Arguments, CommandLineParsing,
    ::testing::Values (
        ArgumentsCase { "Nothing", {}, Action::openWindow, nullptr, nullptr },
        ArgumentsCase { "RelativeFile", { "takes/song.flac" }, Action::openWindow, "takes/song.flac", nullptr },
        ArgumentsCase { "AbsoluteFile", { "/music/song.flac" }, Action::openWindow, "/music/song.flac", nullptr },
        ArgumentsCase { "NameWithSpaces", { "my song.wav" }, Action::openWindow, "my song.wav", nullptr },
        ArgumentsCase { "DashDashEndsOptions", { "--", "-take.wav" }, Action::openWindow, "-take.wav", nullptr },
        ArgumentsCase { "Help", { "--help" }, Action::printHelp, nullptr, nullptr },
        ArgumentsCase { "ShortHelp", { "-h" }, Action::printHelp, nullptr, nullptr },
        ArgumentsCase { "Version", { "--version" }, Action::printVersion, nullptr, nullptr },
        ArgumentsCase { "ShortVersion", { "-v" }, Action::printVersion, nullptr, nullptr },
        ArgumentsCase { "HelpWinsOverVersion", { "--version", "--help" }, Action::printHelp, nullptr, nullptr },
        ArgumentsCase { "VersionWithAFile", { "song.wav", "--version" }, Action::printVersion, nullptr, nullptr },
        ArgumentsCase { "UnknownOption", { "--fullscreen" }, Action::refuse, nullptr, "--fullscreen: unknown option" },
        ArgumentsCase { "UnknownOptionBesideHelp", { "--help", "-x" }, Action::refuse, nullptr, "-x: unknown option" },
        ArgumentsCase { "TwoFiles", { "a.wav", "b.wav" }, Action::refuse, nullptr, "b.wav: only one file" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct ProgramCase
{
    // stream is passed to ProcessRun::run, and firstLine is compared with the start of the text
    // that run returns.
    const char* name;
    const char* argument;
    ProcessRun::Stream stream;
    int exitCode;
    const char* firstLine;
};

class VelmarProgram : public ::testing::TestWithParam<ProgramCase>
{};

// Without DISPLAY the framework could not open a window; these answers must not need one.
TEST_P (VelmarProgram, AnswersWithoutADisplay)
{
    const auto& row = GetParam();

    // env -u DISPLAY removes the variable for the child process only, so the test runner's own
    // environment is untouched.
    const auto run = ProcessRun::run ({ "env", "-u", "DISPLAY", VELMAR_APP_PATH, row.argument }, row.stream);

    EXPECT_EQ (run.exitCode, row.exitCode) << run.text;
    // Only the text before the first newline is compared, so the help text may change below its
    // usage line without failing this.
    EXPECT_EQ (run.text.upToFirstOccurrenceOf ("\n", false, false), row.firstLine) << run.text;
}

// The version row joins string literals with JUCE_APPLICATION_VERSION_STRING at compile time, so
// it follows the project's version. Only the refusal row expects exit code 1 and text on the
// errors stream.
INSTANTIATE_TEST_SUITE_P (Options, VelmarProgram,
                          ::testing::Values (ProgramCase { "Help", "--help", ProcessRun::Stream::output, 0,
                                                           "usage: velmar [FILE]" },
                                             ProgramCase { "Version", "--version", ProcessRun::Stream::output, 0,
                                                           "velmar " JUCE_APPLICATION_VERSION_STRING },
                                             ProgramCase { "Refusal", "--fullscreen", ProcessRun::Stream::errors, 1,
                                                           "velmar: --fullscreen: unknown option (see --help)" }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
