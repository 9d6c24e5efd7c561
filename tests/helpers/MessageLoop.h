#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

// Waiting in tests that drive the message thread: the loop runs in short slices until what the
// test waits for has happened, and gives up at a deadline instead of guessing how long it takes.
namespace MessageLoop
{
// Runs the message loop until `condition` holds or `deadlineMs` have passed; returns whether it
// holds. The deadline is a bound for a stuck run, not the time anything is expected to take.
inline bool waitUntil (const std::function<bool()>& condition, int deadlineMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

// Runs every message posted so far: a message posted now is handled after them, so once it has
// run, so have they (and whatever they did synchronously).
inline bool drain (int deadlineMs = 20000)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { done->store (true); });
    return waitUntil ([done] { return done->load(); }, deadlineMs);
}
} // namespace MessageLoop
