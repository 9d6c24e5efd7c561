/*
 * Spawns one program with posix_spawn, with stdin and stdout on /dev/null and stderr truncated
 * into a temporary file, then either polls it with wait4 until it ends or a timeout kills it, or
 * kills and reaps it in the destructor. The pid is the state these share: -1 means there is no
 * child to act on, set when the spawn fails and once the child has been reaped, so signal and the
 * destructor act only on a child not yet reaped.
 */
#include "ChildProgram.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

ChildProgram::ChildProgram (const juce::StringArray& command)
{
    std::vector<std::string> arguments;

    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());

    // argv points into the std::string buffers of `arguments`, which must stay alive until
    // posix_spawn has run; the trailing null ends the list.
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    const auto errorPath = errorFile.getFile().getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // posix_spawn does no PATH search, so command[0] must be a path; on failure pid stays -1 and
    // started() is false.
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

ChildProgram::~ChildProgram()
{
    if (pid > 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

void ChildProgram::signal (int signalNumber) const
{
    if (pid > 0)
        kill (pid, signalNumber);
}

ChildProgram::Exit ChildProgram::waitForExit (int timeoutMs)
{
    Exit exit;

    if (pid <= 0)
        return exit;

    rusage usage {};
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // With WNOHANG, wait4 returns 0 while the child still runs; usage is filled in only by the
    // call that reaps it.
    while (wait4 (pid, &exit.status, WNOHANG, &usage) == 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            // On timeout the child is killed and reaped with a blocking wait4, so it leaves no
            // zombie; ended stays false and no memory or CPU figures are set.
            kill (pid, SIGKILL);
            wait4 (pid, &exit.status, 0, &usage);
            pid = -1;
            exit.errors = errorFile.getFile().loadFileAsString();
            return exit;
        }

        juce::Thread::sleep (1);
    }

    // Reaped: pid -1 keeps signal and the destructor from sending to that pid again.
    pid = -1;
    exit.ended = true;
    exit.peakKilobytes = usage.ru_maxrss;
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1e-6; };
    exit.cpuSeconds = seconds (usage.ru_utime) + seconds (usage.ru_stime);
    exit.errors = errorFile.getFile().loadFileAsString();
    return exit;
}
