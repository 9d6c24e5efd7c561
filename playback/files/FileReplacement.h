#pragma once

#include "CheckedFileStream.h"

// A new version of a file, written under a hidden temporary name beside it and moved over it only
// when every byte was written and synced: a failed, cancelled or killed write leaves the target as
// it was (or absent) and never a file cut short.
//
// The temporary's name (".NAME_tempXXXXXXXX.ext") is shortened so that it fits the 255 bytes a
// file name may have even when the target's own name uses them all. Leftovers of writes that
// were killed, temporaries of this form with the target's extension that have not changed for
// an hour, are removed from the folder the first time this process writes there.
// One thread at a time.
class FileReplacement
{
public:
    explicit FileReplacement (const juce::File& target);
    // Removes the temporary unless it became the target.
    ~FileReplacement();

    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getTemporary() const noexcept { return temporary; }

    // The stream that writes the temporary file; null, with the reason in `result`, when it cannot
    // be created. It may be handed to a writer that owns it.
    std::unique_ptr<CheckedFileStream> createStream (juce::Result& result);

    // After the stream is closed or destroyed: when all of it reached the disk, moves the
    // temporary over the target; otherwise the first failure, and the target stays as it was.
    juce::Result commit();

    // How long a temporary must have stood unchanged to be taken for a killed write's leftover.
    static constexpr juce::int64 leftoverAgeMs = 60 * 60 * 1000;

private:
    juce::File target, temporary;
    CheckedFileStream::Outcome outcome;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (FileReplacement)
};
