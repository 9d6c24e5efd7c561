/*
 * A thread of its own, started in the constructor, sleeps on `changed` until a session waits or
 * the end is asked. It takes the waiting session under the lock, saves it with the lock released,
 * then records the result and wakes every waiter. keep replaces whatever waits, so only the latest
 * is written, and the other methods read the shared state under the same lock.
 */
#include "SessionWriter.h"

SessionWriter::SessionWriter (const juce::File& settingsFolder)
    : store (settingsFolder),
      thread ([this] { run(); })
{
}

SessionWriter::~SessionWriter()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        ending = true;
    }

    changed.notify_all();
    thread.join();
}

void SessionWriter::keep (Session session)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // A session handed over earlier and not yet taken is replaced, not queued.
        waiting = std::move (session);
    }

    changed.notify_all();
}

juce::Result SessionWriter::getLastResult() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastResult;
}

juce::String SessionWriter::takeUntoldFailure()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (lastResult.wasOk() || failureTold)
        return {};

    failureTold = true;
    return lastResult.getErrorMessage();
}

bool SessionWriter::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                             [this] { return ! waiting.has_value() && ! writing; });
}

void SessionWriter::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return waiting.has_value() || ending; });

        // What was handed over before the end is still written.
        if (! waiting)
            return;

        const auto session = std::move (*waiting);
        waiting.reset();
        writing = true;
        // Unlocked for the save, so keep and the getters never wait on the disk; `writing` lets
        // waitUntilIdle count the session in flight.
        guard.unlock();

        const auto result = store.save (session);

        guard.lock();
        writing = false;

        // A success lets takeUntoldFailure tell the next failure again.
        if (result.wasOk())
            failureTold = false;

        lastResult = result;
        changed.notify_all();
    }
}
