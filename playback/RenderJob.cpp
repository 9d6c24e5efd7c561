/*
 * Runs one render on a thread of its own: run() writes progress into an atomic and uses the
 * thread's exit flag as the render's stop request, and complete() passes the stored result on to
 * the file.
 */
#include "RenderJob.h"

RenderJob::RenderJob (WaveToVelmar& adapterToRender, std::unique_ptr<RenderFile> output,
                      std::function<void()> finishedCallback)
    : juce::Thread ("Velmar render"),
      adapter (adapterToRender),
      file (std::move (output)),
      onFinished (std::move (finishedCallback))
{
}

RenderJob::~RenderJob()
{
    stopThread (-1);
}

void RenderJob::start()
{
    startThread (juce::Thread::Priority::normal);
}

void RenderJob::run()
{
    ProgressMonitor monitor;
    monitor.progress = [this] (double fraction) { progress = fraction; };
    monitor.shouldStop = [this] { return threadShouldExit(); };

    result = renderRange (adapter, file->getWriter(), monitor);
    // The release store comes after result is set, so an owner that sees isFinished() through the
    // acquire load also sees that result.
    finished.store (true, std::memory_order_release);

    if (onFinished)
        onFinished();
}

juce::Result RenderJob::complete()
{
    jassert (isFinished());
    return file->finish (result);
}
