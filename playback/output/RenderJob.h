#pragma once

#include "BackgroundJob.h"
#include "OfflineRender.h"
#include "RenderFile.h"

// One "save output" render on a thread of its own, so that neither the window nor the sound
// waits for it: the play range rendered once into a render file, with its progress and a way to
// cancel it. The file is put in place by whoever owns the job once it has finished.
//
// Threads: the owner (the message thread) starts, cancels and destroys it and must not touch the
// adapter while it runs; the render thread alone uses the adapter and the file until
// isFinished() turns true, then calls onFinished (on the render thread) and touches nothing more.
class RenderJob final
{
public:
    // Destroying the job cancels a render still running and waits for its thread.
    RenderJob (WaveToVelmar& adapter, std::unique_ptr<RenderFile> file, std::function<void()> onFinished);

    void start() { job.start(); }
    void cancel() noexcept { job.cancel(); }

    double getProgress() const noexcept { return job.getProgress(); }
    bool isFinished() const noexcept { return job.isFinished(); }

    // Once finished: the render's result (cancelledReason when cancelled) and, when it rendered
    // to the end, the file put in place.
    juce::Result complete();

    const juce::File& getTarget() const noexcept { return file->getTarget(); }

private:
    WaveToVelmar& adapter;
    std::unique_ptr<RenderFile> file;
    BackgroundJob job; // last: its thread stops before the file goes

    JUCE_DECLARE_NON_COPYABLE (RenderJob)
};
