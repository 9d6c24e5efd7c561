#pragma once

#include "FileReplacement.h"
#include "OutputFormat.h"

#include <memory>

// The file a render writes. Samples go to a hidden temporary file beside the target, which
// replaces the target only when the render has completed and every byte of it reached the disk:
// a failed or cancelled render, or one that filled the disk, leaves no partial file behind and an
// existing file untouched.
class RenderFile
{
public:
    // Creates the temporary file and its writer, in the format the target's extension names
    // (OutputFormat). On failure returns null and sets `result` to a reason that names the file.
    static std::unique_ptr<RenderFile> create (const juce::File& target, double sampleRate, int numChannels,
                                               const OutputSettings& settings, juce::Result& result);

    ~RenderFile();

    juce::AudioFormatWriter& getWriter() noexcept { return *writer; }
    const juce::File& getTarget() const noexcept { return replacement.getTarget(); }

    // Ends the render that wrote this file: after a render that succeeded, completes the file and
    // moves it into place once all of it is on the disk; otherwise passes the failure on
    // (cancelledReason as it is, any other reason naming the file) and leaves the target as it was.
    juce::Result finish (const juce::Result& render);

private:
    explicit RenderFile (const juce::File& target);

    FileReplacement replacement;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    JUCE_DECLARE_NON_COPYABLE (RenderFile)
};
