#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// A private JACK server with the dummy backend (no sound card needed), started for the
// lifetime of the object and stopped in its destructor, also when a test fails; when the test
// process dies without running it (a crash, a kill), the server is sent SIGTERM by the kernel.
// Construct it on the thread that outlives it (the kernel ties the server to that thread). The server
// gets a name of its own, and JACK_DEFAULT_SERVER is pointed at it for this process, so that
// every JACK client the process opens (the framework's device included) talks to it.
class JackServer
{
public:
    JackServer (int sampleRate, int blockSize);
    ~JackServer();

    // False when jackd could not be started or did not answer in time.
    bool isRunning() const noexcept { return running; }
    const juce::String& getName() const noexcept { return name; }
    pid_t getProcessId() const noexcept { return pid; }

private:
    void stop();

    juce::String name;
    pid_t pid = -1;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (JackServer)
};
