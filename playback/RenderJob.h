#pragma once

#include "OfflineRender.h"
#include "RenderFile.h"

#include <atomic>
#include <functional>

// One "save output" render on a thread of its own, so that neither the window nor the sound
// waits for it: the play range rendered once into a render file, with its progress and a way to
// cancel it. The file is put in place by whoever owns the job once it has finished.
//
// Threads: the owner (the message thread) starts, cancels and destroys it and must not touch the
// adapter while it runs; the render thread alone uses the adapter and the file until
// isFinished() turns true, then calls onFinished (on the render thread) and touches nothing more.
class RenderJob final : private juce::Thread
{
public:
    RenderJob (WaveToVelmar& adapter, std::unique_ptr<RenderFile> file, std::function<void()> onFinished);

    // Cancels a render still running and waits for its thread.
    ~RenderJob() override;

    void start();
    void cancel() noexcept { signalThreadShouldExit(); }

    double getProgress() const noexcept { return progress.load(); }
    bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }

    // Once finished: the render's result (cancelledReason when cancelled) and, when it rendered
    // to the end, the file put in place.
    juce::Result complete();

    const juce::File& getTarget() const noexcept { return file->getTarget(); }

private:
    void run() override;

    WaveToVelmar& adapter;
    std::unique_ptr<RenderFile> file;
    const std::function<void()> onFinished;

    std::atomic<double> progress { 0.0 };
    std::atomic<bool> finished { false };
    juce::Result result { juce::Result::ok() };

    JUCE_DECLARE_NON_COPYABLE (RenderJob)
};
