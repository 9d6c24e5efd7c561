#include "CheckedFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

CheckedFileStream::CheckedFileStream (const juce::File& file, Outcome sharedOutcome)
    : outcome (sharedOutcome != nullptr ? std::move (sharedOutcome) : std::make_shared<juce::Result> (juce::Result::ok()))
{
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);

    if (descriptor < 0)
        *outcome = juce::Result::fail (errno == EACCES || errno == EPERM || errno == EROFS
                                           ? juce::String ("cannot be written (no permission to write in its folder?)")
                                           : juce::String ("cannot be created: ") + juce::String (std::strerror (errno)));
}

CheckedFileStream::~CheckedFileStream()
{
    close();
}

juce::Result CheckedFileStream::writingFailed (int errorNumber)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return juce::Result::fail ("writing failed (is the disk full?)");

    return juce::Result::fail (juce::String ("writing failed (") + juce::String (std::strerror (errorNumber)) + ")");
}

void CheckedFileStream::failWith (int errorNumber)
{
    if (outcome->wasOk())
        *outcome = writingFailed (errorNumber);
}

bool CheckedFileStream::write (const void* data, size_t numBytes)
{
    // After a failure the file may still be rewritten inside (a header brought up to date over
    // what did reach the disk), never grown.
    if (descriptor < 0 || (outcome->failed() && position + (juce::int64) numBytes > end))
        return false;

    const auto start = position, endBefore = end;

    for (auto* bytes = static_cast<const char*> (data); numBytes > 0;)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            // A write refused without a reason (0 bytes) is a full disk too.
            failWith (written < 0 ? errno : ENOSPC);

            // Whatever part of this write grew the file is taken back (a header rewritten inside
            // the file takes no new room, so it is not what a full disk refuses).
            if (position > endBefore && ::ftruncate (descriptor, std::max (start, endBefore)) == 0)
                end = std::max (start, endBefore);

            setPosition (start);
            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
        position += written;
        end = std::max (end, position);
    }

    return true;
}

bool CheckedFileStream::writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat)
{
    const std::vector<juce::uint8> run (numTimesToRepeat, byte);
    return write (run.data(), run.size());
}

bool CheckedFileStream::setPosition (juce::int64 newPosition)
{
    if (descriptor < 0 || ::lseek (descriptor, newPosition, SEEK_SET) < 0)
        return false;

    position = newPosition;
    return true;
}

void CheckedFileStream::flush()
{
    if (descriptor >= 0 && outcome->wasOk() && ::fsync (descriptor) != 0)
        failWith (errno);
}

juce::Result CheckedFileStream::close()
{
    if (descriptor >= 0)
    {
        flush();

        if (::close (descriptor) != 0)
            failWith (errno);

        descriptor = -1;
    }

    return *outcome;
}
