/*
 * Creates a render file only after checking the target's place, then opens a stream through
 * FileReplacement and hands it to OutputFormat for a writer. finish closes the writer before
 * commit, so only a completed file is moved into place. Every failure becomes a Result prefixed
 * with the target's full path, except the cancellation reason, which passes through unchanged.
 */
#include "RenderFile.h"

#include "ProgressMonitor.h"

namespace
{
// Puts the full path before the reason; a folder target gives "<full path>: is a folder".
juce::Result failure (const juce::File& file, const juce::String& reason)
{
    return juce::Result::fail (file.getFullPathName() + ": " + reason);
}
} // namespace

RenderFile::RenderFile (const juce::File& target)
    : replacement (target)
{
}

RenderFile::~RenderFile()
{
    // Closes the temporary file before the replacement deletes it.
    writer.reset();
}

std::unique_ptr<RenderFile> RenderFile::create (const juce::File& target, double sampleRate, int numChannels,
                                                const OutputSettings& settings, juce::Result& result)
{
    // Both place checks run before any stream is created, so a target that cannot be written
    // creates nothing.
    if (target.isDirectory())
    {
        result = failure (target, "is a folder");
        return nullptr;
    }

    if (! target.getParentDirectory().isDirectory())
    {
        result = failure (target, "the folder does not exist");
        return nullptr;
    }

    std::unique_ptr<RenderFile> file (new RenderFile (target));
    auto opened = juce::Result::ok();
    std::unique_ptr<juce::OutputStream> stream (file->replacement.createStream (opened));

    if (stream == nullptr)
    {
        // On each early return the unique_ptr destroys the RenderFile before its replacement is
        // ever committed.
        result = failure (target, opened.getErrorMessage());
        return nullptr;
    }

    juce::String error;
    file->writer = OutputFormat::createWriter (target, stream, sampleRate, numChannels, settings, error);

    if (file->writer == nullptr)
    {
        result = failure (target, error);
        return nullptr;
    }

    result = juce::Result::ok();
    return file;
}

juce::Result RenderFile::finish (const juce::Result& render)
{
    if (render.failed())
        return render.getErrorMessage() == cancelledReason ? render : failure (getTarget(), render.getErrorMessage());

    writer.reset(); // completes the header, syncs and closes the file

    // Commit runs only after the writer's reset, so the file that moves is the closed and
    // completed one.
    if (const auto replaced = replacement.commit(); replaced.failed())
        return failure (getTarget(), replaced.getErrorMessage());

    return juce::Result::ok();
}
