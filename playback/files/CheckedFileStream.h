#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file written straight to its descriptor, where every write, sync and close is checked and the
// first failure is kept: the framework's FileOutputStream buffers and drops the result of the
// write that empties its buffer, so a full disk cut files short while every call said it
// succeeded.
//
// A write that fails part way is taken back (the file is cut to where it began), so the file holds
// exactly what the writes that succeeded wrote: a WAV writer that is refused a block and then
// rewrites its header leaves a valid file of what it counted. After the first failure every write
// that would grow the file is refused.
//
// Writers that own their stream destroy it: the Outcome, shared with whoever made the stream,
// still says after that whether all of it reached the disk. One thread at a time.
class CheckedFileStream final : public juce::OutputStream
{
public:
    // ok while all is well; the first failure once there was one.
    using Outcome = std::shared_ptr<juce::Result>;

    // Creates `file` or empties it.
    CheckedFileStream (const juce::File& file, Outcome outcome);
    // Closes the file if close() was not called; its failure goes to the Outcome.
    ~CheckedFileStream() override;

    bool openedOk() const noexcept { return descriptor >= 0; }

    // Syncs the file to the disk and closes it; ok only when that and every write succeeded.
    juce::Result close();

    // Syncs to the disk what was written so far (there is nothing buffered here).
    void flush() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    bool write (const void* data, size_t numBytes) override;
    // In one write: byte by byte, a WAV header's padding took a system call for each of its bytes.
    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override;

    // "writing failed (is the disk full?)" for a full disk or quota, with the system's words for
    // any other failure.
    static juce::Result writingFailed (int errorNumber);

private:
    void failWith (int errorNumber);

    int descriptor = -1;
    juce::int64 position = 0, end = 0; // where the next write goes; the length of the file
    Outcome outcome;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileStream)
};
