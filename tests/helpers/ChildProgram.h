#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// One of the built programs run as a child process that a test can signal, with what it cost:
// how it ended, its peak memory (wait4's ru_maxrss), its CPU time (its own children included once
// it has reaped them) and what it wrote to stderr.
class ChildProgram
{
public:
    struct Exit
    {
        bool ended = false;      // false: still running at the timeout (it is then killed)
        int status = 0;          // as waitpid gives it: WIFEXITED, WEXITSTATUS, WIFSIGNALED...
        long peakKilobytes = 0;  // the child's largest resident set, at least the spawner's own (a
                                 // spawned process starts with its parent's peak)
        double cpuSeconds = 0.0; // user + system
        juce::String errors;     // its stderr
    };

    // Starts the program (command[0], a path) with stdin and stdout on /dev/null.
    explicit ChildProgram (const juce::StringArray& command);

    // Kills a child still running and reaps it.
    ~ChildProgram();

    bool started() const noexcept { return pid > 0; }
    void signal (int signalNumber) const;

    // Waits at most timeoutMs for it to end, and kills it if it has not. It looks every
    // millisecond, so that the wall time of a short program can be taken around the wait.
    Exit waitForExit (int timeoutMs);

private:
    pid_t pid = -1;
    juce::TemporaryFile errorFile;

    JUCE_DECLARE_NON_COPYABLE (ChildProgram)
};
