// Starts a private JACK server the way the JACK tests do, writes its process id into the file
// named by its argument, and waits to be killed: the test that kills it checks that the server
// does not outlive it.

#include "helpers/JackServer.h"

int main (int argc, char* argv[])
{
    if (argc != 2)
        return 2;

    JackServer server (48000, 512);

    if (! server.isRunning() || ! juce::File (argv[1]).replaceWithText (juce::String ((int) server.getProcessId())))
        return 1;

    for (;;)
        juce::Thread::sleep (1000);
}
