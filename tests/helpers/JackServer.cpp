#include "JackServer.h"

#include <jack/jack.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool serverAnswers (const juce::String& serverName)
{
    jack_status_t status {};
    auto* client = jack_client_open ("velmar-ready-probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                     &status, serverName.toRawUTF8());

    if (client == nullptr)
        return false;

    jack_client_close (client);
    return true;
}

bool waitForExit (pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}
}

JackServer::JackServer (int sampleRate, int blockSize)
    : name ("velmar-test-" + juce::String ((int) getpid()) + "-" + juce::String::toHexString (juce::Random().nextInt()))
{
    const juce::StringArray args {
        "jackd", "--no-realtime",         "-n", name, "-d", "dummy", "-r", juce::String (sampleRate),
        "-p",    juce::String (blockSize)
    };

    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back (const_cast<char*> (arg.toRawUTF8()));
    argv.push_back (nullptr);

    const auto testProcess = getpid();
    pid = fork();

    if (pid == 0)
    {
        // The server ends with the test however the test ends (a crash, a kill): an orphaned
        // server keeps its name and its shared memory, and JACK admits only a few at once.
        prctl (PR_SET_PDEATHSIG, SIGTERM);

        if (getppid() != testProcess)
            _exit (1);

        // jackd's chatter would bury the test output.
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execvp ("jackd", argv.data());
        _exit (127);
    }

    if (pid < 0)
    {
        pid = -1;
        return;
    }

    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

    // jackd takes a moment to create its ports; a slow machine gets ten seconds.
    for (int waited = 0; waited < 10000 && ! running; waited += 50)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }

        running = serverAnswers (name);

        if (! running)
            juce::Thread::sleep (50);
    }

    if (! running)
        stop();
}

JackServer::~JackServer()
{
    stop();
    unsetenv ("JACK_DEFAULT_SERVER");
}

void JackServer::stop()
{
    running = false;

    if (pid <= 0)
        return;

    // SIGTERM lets jackd remove its shared-memory files; SIGKILL only if it hangs.
    kill (pid, SIGTERM);

    if (! waitForExit (pid, 5000))
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    pid = -1;
}
