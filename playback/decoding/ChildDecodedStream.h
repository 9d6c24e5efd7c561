#pragma once

#include "DecodedStream.h"

#include <sys/types.h>

#include <functional>
#include <memory>

// Which decoder program loads run, and how long a silent one is given. Tests run fakes that
// crash or hang, with a short timeout.
struct DecoderOptions
{
    // velmar-decode; a missing file means files are decoded in this process.
    juce::File program;

    // A decoder that sends nothing for this long is taken as hung and killed.
    int stallTimeoutMs = 10000;

    // The decoder that ChildDecodedStream::findDecoder finds, with the timeout above.
    static DecoderOptions standard();
};

// A stream decoded by velmar-decode in a process of its own, its samples read from a pipe. The
// codec libraries run there, not here: one that crashes on damaged data (a division by zero deep
// in a decoder) or loops for ever takes only that process down, and the file is reported as one
// that could not be decoded while the program and the file it already holds carry on.
//
// Threads: made, read and destroyed by one thread (the loading thread).
class ChildDecodedStream final : public DecodedStream
{
public:
    // Starts the decoder on the file and reads its header. Null when the decoder could not be
    // started at all (the caller may decode in process instead) or when the file cannot be
    // decoded, `failure` then saying why (empty in the first case). shouldStop, polled while
    // waiting for the decoder, cancels the decode. A decoder asked for a first frame starts there
    // when its format can jump to it (firstFrame says where it did start).
    static std::unique_ptr<ChildDecodedStream> open (const DecoderOptions& decoder, const juce::File& file,
                                                     std::function<bool()> shouldStop, juce::String& failure,
                                                     juce::int64 firstFrame = 0);

    // velmar-decode beside the running program, in ../lib/velmar next to it (an installed copy),
    // or where this build made it; a missing file when there is none.
    static juce::File findDecoder();

    // Kills the decoder if it still runs, and waits for it.
    ~ChildDecodedStream() override;

    int read (float* const* destination, int maxSamples) override;
    juce::String failureReason() const override { return failure; }

    // False when the system refused the decoder its system call filter (it then ran with its
    // other limits alone).
    bool isFiltered() const noexcept { return filtered; }

private:
    ChildDecodedStream (pid_t childProcess, int outputPipe, int stallTimeoutMs, int cpuSecondsAllowed,
                        std::function<bool()> shouldStop);

    enum class Wait
    {
        data,
        ended, // the decoder closed its output
        stalled,
        stopped // shouldStop said so
    };

    Wait waitForData();
    bool readExactly (void* destination, size_t bytes);
    int fail (const juce::String& reason);
    // The reason of a decoder whose output ended early, from how its process ended.
    juce::String reasonForEarlyEnd();
    void endProcess();

    pid_t pid = -1;
    int pipe = -1;
    int stallTimeoutMs;
    int cpuSecondsAllowed;
    std::function<bool()> shouldStop;
    juce::String failure;
    juce::AudioBuffer<float> chunk;
    int chunkSamples = 0, chunkRead = 0;
    bool finished = false, filtered = true, reaped = false;
};
