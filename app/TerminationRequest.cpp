/*
 * Turns SIGTERM into the application's normal quit request. The handler only sets a sig_atomic_t
 * flag, and a message-thread timer polls the flag and calls systemRequestedQuit, so no framework
 * code runs inside the handler.
 */
#include "TerminationRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

namespace
{
volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void noteTermination (int)
{
    terminationRequested = 1;
}

void handleTermination (void (*handler) (int))
{
    // Zero-initialised, so no flags are set, and the empty mask blocks no other signal while the
    // handler runs.
    struct sigaction action
    {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    sigaction (SIGTERM, &action, nullptr);
}
} // namespace

TerminationRequest::TerminationRequest()
{
    // Cleared so a signal noted before this object existed does not quit at once.
    terminationRequested = 0;
    handleTermination (noteTermination);
    startTimer (pollIntervalMs);
}

TerminationRequest::~TerminationRequest()
{
    // While the program shuts down a second SIGTERM ends it at once, as one would expect.
    handleTermination (SIG_DFL);
    stopTimer();
}

void TerminationRequest::timerCallback()
{
    if (terminationRequested == 0)
        return;

    // Cleared first, so one signal asks once and a later one asks again.
    terminationRequested = 0;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
