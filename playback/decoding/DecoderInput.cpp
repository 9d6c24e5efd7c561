/*
 * Opens a file once and hands out buffered streams over its one descriptor. Each DescriptorStream
 * keeps its own position and reads with pread, so streams never move one another. Each also holds
 * a shared_ptr to the DecoderInput, whose destructor closes the descriptor once the last owner is
 * gone.
 */
#include "DecoderInput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A read-ahead of 262,144 bytes turns many small reader requests into few system calls.
constexpr int readAheadBytes = 1 << 18;

// Reads the input's descriptor at its own position, so that any number of readers can share it.
class DescriptorStream final : public juce::InputStream
{
public:
    explicit DescriptorStream (std::shared_ptr<const DecoderInput> source)
        : input (std::move (source))
    {
    }

    juce::int64 getTotalLength() override { return input->getSize(); }
    bool isExhausted() override { return position >= input->getSize(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // The position is clamped to the file: with a size of 1000, setPosition (5000) gives 1000,
        // and isExhausted is then true.
        position = juce::jlimit ((juce::int64) 0, input->getSize(), newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* bytes = static_cast<char*> (destination);
        int total = 0;

        while (total < maxBytes)
        {
            // Loops until maxBytes are read, retrying on EINTR. End of file or another error stops
            // the loop and returns what was read.
            const auto got = ::pread (input->getDescriptor(), bytes + total, (size_t) (maxBytes - total), position);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            total += (int) got;
            position += got;
        }

        return total;
    }

private:
    std::shared_ptr<const DecoderInput> input;
    juce::int64 position = 0;
};
} // namespace

std::shared_ptr<DecoderInput> DecoderInput::open (const juce::File& file, int& error)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {};

    if (descriptor < 0 || fstat (descriptor, &status) != 0)
    {
        error = errno;

        if (descriptor >= 0)
            ::close (descriptor);

        return nullptr;
    }

    // The size is taken once, here; every stream reports and clamps against it.
    return std::shared_ptr<DecoderInput> (new DecoderInput (file, descriptor, (juce::int64) status.st_size));
}

DecoderInput::DecoderInput (juce::File fileToRead, int openDescriptor, juce::int64 bytes)
    : file (std::move (fileToRead)),
      descriptor (openDescriptor),
      size (bytes)
{
}

DecoderInput::~DecoderInput()
{
    ::close (descriptor);
}

// shared_from_this needs this input to be owned by a shared_ptr, as open makes it.
std::unique_ptr<juce::InputStream> DecoderInput::createStream() const
{
    // Readers ask for a few kilobytes at a time; a system call for each cost a render of a minute
    // some 1,900 of them.
    return std::make_unique<juce::BufferedInputStream> (new DescriptorStream (shared_from_this()), readAheadBytes, true);
}
