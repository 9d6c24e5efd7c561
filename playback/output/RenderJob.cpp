/*
 * Binds the adapter and the render file to a BackgroundJob whose body renders into the file's
 * writer, and passes the job's result to the file once it has finished.
 */
#include "RenderJob.h"

RenderJob::RenderJob (WaveToVelmar& adapterToRender, std::unique_ptr<RenderFile> output,
                      std::function<void()> finishedCallback)
    : adapter (adapterToRender),
      file (std::move (output)),
      job (
          "Velmar render",
          [this] (const ProgressMonitor& monitor) { return renderRange (adapter, file->getWriter(), monitor); },
          std::move (finishedCallback))
{
}

juce::Result RenderJob::complete()
{
    jassert (isFinished());
    return file->finish (job.getResult());
}
