#pragma once

#include <juce_events/juce_events.h>

// SIGTERM (what a desktop sends its programs at logout, and `kill` by default) taken as a request
// to quit, as the framework already takes SIGINT: the handler only raises a flag, which the
// message thread looks at a few times a second and answers with systemRequestedQuit(), so the
// settings and the file's session are stored as at any quit. Message thread; one per program.
class TerminationRequest final : private juce::Timer
{
public:
    TerminationRequest();
    ~TerminationRequest() override;

private:
    void timerCallback() override;

    static constexpr int pollIntervalMs = 100;

    JUCE_DECLARE_NON_COPYABLE (TerminationRequest)
};
