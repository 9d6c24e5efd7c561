#pragma once

#include <juce_core/juce_core.h>

// Runs a program as a user would from a shell and keeps what it printed, for tests of the built
// executables and of the command-line tools that read their files.
namespace ProcessRun
{
struct Result
{
    int exitCode = -1; // -1: it could not be started or did not finish in time
    juce::String text; // what it wrote to the stream asked for
};

enum class Stream
{
    errors,
    output,
    both
};

// The timeout turns a hang into a failure instead of a stuck suite.
inline Result run (const juce::StringArray& command, Stream stream = Stream::errors, int timeoutMs = 60000)
{
    const auto flags = stream == Stream::errors   ? juce::ChildProcess::wantStdErr
                       : stream == Stream::output ? juce::ChildProcess::wantStdOut
                                                  : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
    juce::ChildProcess process;
    Result result;

    if (! process.start (command, flags))
        return result;

    result.text = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (timeoutMs))
        result.exitCode = (int) process.getExitCode();

    return result;
}

// Whether a program of that name is on the PATH.
inline bool isInstalled (const juce::String& program)
{
    return run ({ "sh", "-c", "command -v " + program }, Stream::output).exitCode == 0;
}
} // namespace ProcessRun
