#pragma once

#include "ProgressMonitor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// Long work (a load, a render) on a thread of its own, so that neither the window nor the sound
// waits for it: its progress, a way to cancel it, and its result once it has finished.
//
// An owner keeps the job as its last member, so that the job's thread has stopped before anything
// the work uses is destroyed.
//
// Threads: the owner starts, cancels and destroys it; the job's thread alone runs the work until
// isFinished() turns true, then calls onFinished (on the job's thread) and touches nothing more.
class BackgroundJob final : private juce::Thread
{
public:
    // The work reports its progress and polls for cancellation through the monitor; a cancelled
    // work returns a failure with cancelledReason.
    using Work = std::function<juce::Result (const ProgressMonitor&)>;

    BackgroundJob (const juce::String& threadName, Work work, std::function<void()> onFinished);

    // Cancels work still running and waits for its thread.
    ~BackgroundJob() override;

    void start();
    void cancel() noexcept { signalThreadShouldExit(); }

    double getProgress() const noexcept { return progress.load(); }
    bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }

    // Valid once isFinished().
    const juce::Result& getResult() const noexcept { return result; }

private:
    void run() override;

    const Work work;
    const std::function<void()> onFinished;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> finished { false };
    juce::Result result { juce::Result::ok() };

    JUCE_DECLARE_NON_COPYABLE (BackgroundJob)
};
