#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <csignal>

// A test that starts a JACK server and then dies without cleaning up (a crash, a kill, a
// missing display) must not leave the server behind: orphaned servers hold their names and
// shared memory, and JACK admits only a few at once, so every later JACK test would fail.

namespace
{
bool processIsGone (int pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    return status.isEmpty() || status.contains ("State:\tZ");
}
} // namespace

TEST (JackServer, EndsWhenTheTestProcessIsKilled)
{
    TempFolder temp;
    const auto pidFile = temp / "jackd.pid";
    juce::ChildProcess probe;
    ASSERT_TRUE (probe.start (juce::StringArray { VELMAR_JACK_SERVER_PROBE_PATH, pidFile.getFullPathName() }, 0));

    for (int waited = 0; ! pidFile.existsAsFile() && probe.isRunning() && waited < 20000; waited += 50)
        juce::Thread::sleep (50);

    const auto serverPid = pidFile.loadFileAsString().getIntValue();
    ASSERT_GT (serverPid, 0) << "the probe could not start a server";
    ASSERT_FALSE (processIsGone (serverPid));

    ASSERT_TRUE (probe.kill()); // SIGKILL: no destructor runs
    probe.waitForProcessToFinish (5000);

    for (int waited = 0; ! processIsGone (serverPid) && waited < 10000; waited += 50)
        juce::Thread::sleep (50);

    EXPECT_TRUE (processIsGone (serverPid)) << "jackd " << serverPid << " outlived the test that started it";

    if (! processIsGone (serverPid))
        kill (serverPid, SIGKILL);
}
