/*
 * Runs a Work function on its own thread, reporting progress and cancellation through a monitor,
 * then publishes the result before calling onFinished.
 */
#include "BackgroundJob.h"

BackgroundJob::BackgroundJob (const juce::String& threadName, Work workToRun, std::function<void()> finishedCallback)
    : juce::Thread (threadName),
      work (std::move (workToRun)),
      onFinished (std::move (finishedCallback))
{
}

BackgroundJob::~BackgroundJob()
{
    stopThread (-1);
}

void BackgroundJob::start()
{
    startThread (juce::Thread::Priority::normal);
}

void BackgroundJob::run()
{
    ProgressMonitor monitor;
    monitor.progress = [this] (double fraction) { progress = fraction; };
    monitor.shouldStop = [this] { return threadShouldExit(); };

    result = work (monitor);
    // Stored with release after result is written, so a caller that sees isFinished() true also
    // sees the result.
    finished.store (true, std::memory_order_release);

    if (onFinished)
        onFinished();
}
