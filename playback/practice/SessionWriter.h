#pragma once

#include "SessionStore.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Keeps sessions in a SessionStore from a thread of its own: the message thread hands over a copy
// and goes on, so a long session or a slow or full disk never holds up the window. Of the
// sessions handed over while one is being written only the latest is written next.
//
// Threads: everything is called on one thread (the message thread); the writing thread is this
// class's own.
class SessionWriter
{
public:
    explicit SessionWriter (const juce::File& settingsFolder);
    // Writes what is still waiting, then ends the thread.
    ~SessionWriter();

    const SessionStore& getStore() const noexcept { return store; }

    // Hands over a session to be stored.
    void keep (Session session);

    // Whether the last session written could not be stored, and why (the store's reason); ok
    // while none has failed since the last success.
    juce::Result getLastResult() const;

    // The reason of a failure that was not told yet: given once for a run of failures, and again
    // only after a session was stored in between. Empty when there is nothing new to tell.
    juce::String takeUntoldFailure();

    // Waits (at most timeoutMs) until every session handed over was written or failed.
    bool waitUntilIdle (int timeoutMs);

private:
    void run();

    const SessionStore store;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::optional<Session> waiting;
    bool writing = false, ending = false;
    juce::Result lastResult = juce::Result::ok();
    bool failureTold = false;

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SessionWriter)
};
