/*
 * Runs a decoder program in a child process and reads its decoded audio from a pipe. open chooses
 * the program and openWith spawns it, then reads and checks a fixed header before handing the
 * stream out. read then takes chunks from the pipe: a sample count, then that many floats for each
 * channel, until an end or failure marker arrives. Every pipe read goes through readExactly, which
 * waits in slices so that shouldStop and the stall timeout are honoured, and which turns a closed
 * pipe into a reason taken from how the process ended. The reaped flag keeps the child from being
 * waited for twice: once while finding that reason, and again at destruction.
 */
#include "ChildDecodedStream.h"

#include "DecoderExit.h"
#include "DecoderProtocol.h"
#include "ProgressMonitor.h"
#include "ReadableFormats.h"

#include <csignal>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// How often a wait for the decoder looks at shouldStop.
constexpr int pollSliceMs = 50;
// 1 << 20 is 1,048,576 bytes, asked for on the read end; a refused request leaves the default
// size.
constexpr int pipeBytes = 1 << 20;

// Returns the child's pid and sets readEnd, or returns -1 and leaves readEnd untouched when the
// pipe or the spawn fails. The frame goes in as a third argument only when firstFrame > 0; for 0,
// argv is {decoder, file, null, null}.
pid_t spawnDecoder (const juce::File& decoder, const juce::File& file, juce::int64 firstFrame, int& readEnd)
{
    int fds[2];

    // Both ends are close-on-exec, so the child holds the write end only as the dup2 copy on its
    // standard output.
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return -1;

    // A pipe holds 64 KB by default, a fraction of one chunk: the two processes would take turns
    // at every few pages. A larger one (where the system allows it) lets them run side by side.
    fcntl (fds[0], F_SETPIPE_SZ, pipeBytes);

    // These strings must outlive posix_spawn, because argv points into them.
    const auto decoderPath = decoder.getFullPathName().toStdString();
    const auto filePath = file.getFullPathName().toStdString();
    const auto frame = std::to_string (firstFrame);
    char* argv[] = { const_cast<char*> (decoderPath.c_str()), const_cast<char*> (filePath.c_str()),
                     firstFrame > 0 ? const_cast<char*> (frame.c_str()) : nullptr, nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    // With standard input and error on /dev/null, the decoder can't read or write the player's
    // terminal.
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // Nothing of the user's environment reaches the process that parses untrusted bytes.
    char* environment[] = { nullptr };

    // The program ignores SIGPIPE; a decoder whose reader has gone is to end at its next write.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // posix_spawn, unlike posix_spawnp, takes the path as given; getFullPathName supplies an
    // absolute one.
    const auto spawned = posix_spawn (&pid, decoderPath.c_str(), &actions, &attributes, argv, environment);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    // Only the child may hold the write end; if the parent kept its copy, reads would never see
    // end-of-file when the decoder exits.
    close (fds[1]);

    if (spawned != 0)
    {
        close (fds[0]);
        return -1;
    }

    readEnd = fds[0];
    return pid;
}

// A decoder program beside the running program, in ../lib/velmar next to it (an installed copy),
// or where this build made it; a missing file when there is none.
juce::File findProgram (const juce::String& name, const char* buildPath)
{
    // Candidates are tried in order, and the first that exists as a file wins.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const juce::File candidates[] = {
        program.getSiblingFile (name),
        program.getParentDirectory().getSiblingFile ("lib").getChildFile ("velmar").getChildFile (name),
        juce::File (buildPath),
    };

    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;

    return {};
}

// Compared by value in open: this verdict, or an empty failure, sends a plain-extension file on to
// the general decoder.
const juce::String unreadable = "not an audio file in a format that can be read";
} // namespace

DecoderOptions DecoderOptions::standard()
{
    DecoderOptions options;
    options.program = findProgram ("velmar-decode", VELMAR_DECODER_BUILD_PATH);
    options.plainProgram = findProgram ("velmar-decode-plain", VELMAR_PLAIN_DECODER_BUILD_PATH);
    return options;
}

std::unique_ptr<ChildDecodedStream> ChildDecodedStream::open (const DecoderOptions& decoder, const juce::File& file,
                                                              std::function<bool()> shouldStop, juce::String& failure,
                                                              juce::int64 firstFrame)
{
    // The plain decoder is tried only when its program exists and the lower-cased extension is one
    // it takes.
    if (decoder.plainProgram.existsAsFile()
        && ReadableFormats::plainExtensions().contains (file.getFileExtension().toLowerCase()))
    {
        // A file named as the framework's formats are but holding another (a memo renamed .wav) is
        // for the decoder that reads everything.
        auto stream = openWith (decoder.plainProgram, decoder, file, shouldStop, failure, firstFrame);

        // A stream or a real failure (crash, stall, unopenable) is final. An empty failure (the
        // plain decoder could not start) or the unreadable verdict falls through, so a .wav
        // holding another codec goes to the general decoder.
        if (stream != nullptr || (failure.isNotEmpty() && failure != unreadable))
            return stream;
    }

    return openWith (decoder.program, decoder, file, std::move (shouldStop), failure, firstFrame);
}

std::unique_ptr<ChildDecodedStream> ChildDecodedStream::openWith (const juce::File& program,
                                                                  const DecoderOptions& decoder, const juce::File& file,
                                                                  std::function<bool()> shouldStop,
                                                                  juce::String& failure, juce::int64 firstFrame)
{
    // Cleared so that a decoder that cannot be started yields null with an empty failure, which
    // open tells apart.
    failure = {};
    int readEnd = -1;
    const auto pid = spawnDecoder (program, file, firstFrame, readEnd);

    if (pid < 0)
        return nullptr;

    const auto cpuSeconds = DecoderProtocol::cpuSecondsFor (file.getSize());
    // The stream is made before the header is read, because readExactly is a member. On each null
    // return below, its destructor closes the pipe and kills and reaps the child.
    std::unique_ptr<ChildDecodedStream> stream (
        new ChildDecodedStream (pid, readEnd, decoder.stallTimeoutMs, cpuSeconds, std::move (shouldStop)));
    DecoderProtocol::Header header {};

    // stream->failure now says stalled, cancelled, or why the process ended early.
    if (! stream->readExactly (&header, sizeof (header)))
    {
        failure = stream->failure;
        return nullptr;
    }

    // Output that does not begin with the protocol's magic is treated as a crash.
    if (std::memcmp (header.magic, DecoderProtocol::magic, sizeof (header.magic)) != 0)
    {
        failure = DecoderExit::reasonFor (DecoderExit::Ending::crashed);
        return nullptr;
    }

    if (header.status != DecoderProtocol::readable)
    {
        failure = header.status == DecoderProtocol::unopenable ? "the file cannot be opened for reading" : unreadable;
        return nullptr;
    }

    stream->numChannels = header.numChannels;
    stream->sampleRate = header.sampleRate;
    stream->declaredLength = header.declaredLength;
    stream->lengthIsExact = header.lengthIsExact != 0;
    stream->filtered = header.filtered != 0;
    // Asked for frame 44100, a decoder reporting 0 (decoding from the start) or 44100 passes the
    // check below; one reporting 50000 or -1 fails it.
    stream->firstFrame = header.firstFrame;

    // A decoder that started beyond the frame it was asked for, or before the audio, is not to be
    // believed about anything else either.
    if (header.firstFrame < 0 || header.firstFrame > firstFrame)
    {
        failure = DecoderExit::reasonFor (DecoderExit::Ending::crashed);
        return nullptr;
    }

    return stream;
}

ChildDecodedStream::ChildDecodedStream (pid_t childProcess, int outputPipe, int stallTimeout, int cpuSeconds,
                                        std::function<bool()> stop)
    : pid (childProcess),
      pipe (outputPipe),
      stallTimeoutMs (stallTimeout),
      cpuSecondsAllowed (cpuSeconds),
      shouldStop (std::move (stop))
{
}

ChildDecodedStream::~ChildDecodedStream()
{
    // Closing first means a decoder still writing ends with SIGPIPE instead of blocking, so the
    // waitpid in endProcess can return.
    close (pipe);
    endProcess();
}

void ChildDecodedStream::endProcess()
{
    if (reaped)
        return;

    // A decoder that has written its end exits by itself; any other is no longer wanted.
    if (! finished)
        kill (pid, SIGKILL);

    // This blocks. After SIGKILL that is brief; for a finished decoder it relies on the decoder
    // exiting by itself.
    waitpid (pid, nullptr, 0);
    reaped = true;
}

// Polls wait4 every 10 ms, up to 200 times, so it can collect the rusage that classify needs. A
// process still alive after that is killed and reported as a crash.
juce::String ChildDecodedStream::reasonForEarlyEnd()
{
    // The output closes as the process ends; one that closed it and lives on is given a moment.
    constexpr int graceMs = 2000;
    int status = 0;
    rusage usage {};

    for (int waited = 0; ! reaped && waited < graceMs; waited += 10)
    {
        if (wait4 (pid, &status, WNOHANG, &usage) == pid)
            reaped = true;
        else
            usleep (10000);
    }

    if (! reaped)
    {
        endProcess();
        return DecoderExit::reasonFor (DecoderExit::Ending::crashed);
    }

    return DecoderExit::reasonFor (DecoderExit::classify (status, usage, cpuSecondsAllowed));
}

// With a 10000 ms timeout and 50 ms slices, this makes up to 200 polls, each preceded by a stop
// check, so cancelling takes effect within about one slice.
ChildDecodedStream::Wait ChildDecodedStream::waitForData()
{
    for (int waited = 0; waited < stallTimeoutMs; waited += pollSliceMs)
    {
        if (shouldStop && shouldStop())
            return Wait::stopped;

        pollfd watch { pipe, POLLIN, 0 };
        const auto ready = poll (&watch, 1, pollSliceMs);

        // POLLIN wins even alongside POLLHUP, so bytes left before the end are still read. A
        // hangup or error without POLLIN means ended.
        if (ready > 0)
            return (watch.revents & POLLIN) != 0 ? Wait::data : Wait::ended;
    }

    return Wait::stalled;
}

// Pipe reads return whatever is there, so short reads are normal and the loop keeps reading until
// all bytes have arrived.
bool ChildDecodedStream::readExactly (void* destination, size_t bytes)
{
    auto* bytePointer = static_cast<char*> (destination);

    while (bytes > 0)
    {
        switch (waitForData())
        {
            case Wait::stalled: fail (DecoderExit::reasonFor (DecoderExit::Ending::stalled)); return false;
            case Wait::stopped: fail (cancelledReason); return false;
            // ended is not a failure in itself: the read below then gets 0 and reports why the
            // process ended.
            case Wait::ended:
            case Wait::data: break;
        }

        const auto got = ::read (pipe, bytePointer, bytes);

        // Both end-of-file (0) and an error (-1) count as an early end.
        if (got <= 0)
        {
            fail (reasonForEarlyEnd());
            return false;
        }

        bytePointer += got;
        bytes -= (size_t) got;
    }

    return true;
}

// Returns -1 so that callers can write return fail(...).
int ChildDecodedStream::fail (const juce::String& reason)
{
    failure = reason;
    return -1;
}

// Serves one chunk over several calls. With a chunk of 4096 samples and maxSamples of 1000, it
// returns 1000 four times, then 96, and only then reads the next count.
int ChildDecodedStream::read (float* const* destination, int maxSamples)
{
    // Set after the end marker or a failure the decoder reported, so later calls return 0.
    if (finished)
        return 0;

    if (chunkRead >= chunkSamples)
    {
        int32_t count = 0;

        // readExactly has already set failure.
        if (! readExactly (&count, sizeof (count)))
            return -1;

        if (count == DecoderProtocol::endOfAudio)
        {
            finished = true;
            return 0;
        }

        if (count == DecoderProtocol::decodingFailed)
        {
            int32_t length = 0;
            // A message longer than this 4096-byte buffer is refused rather than read.
            std::string reason (4096, '\0');

            if (! readExactly (&length, sizeof (length)) || length < 0 || length > (int32_t) reason.size()
                || ! readExactly (reason.data(), (size_t) length))
                return -1;

            // Marked finished so that the destructor waits for the decoder to exit instead of
            // killing it.
            finished = true;
            return fail (juce::String::fromUTF8 (reason.data(), length));
        }

        // The count is checked before it sizes the buffer, so damaged output cannot ask for more
        // than one protocol chunk.
        if (count < 0 || count > DecoderProtocol::chunkSamples)
            return fail (DecoderExit::reasonFor (DecoderExit::Ending::crashed));

        // The buffer keeps its memory between chunks, and its contents are not cleared because
        // they are overwritten.
        chunk.setSize (numChannels, count, false, false, true);

        // Channels arrive one after another, each as count floats, not interleaved.
        for (int channel = 0; channel < numChannels; ++channel)
            if (! readExactly (chunk.getWritePointer (channel), sizeof (float) * (size_t) count))
                return -1;

        chunkSamples = count;
        chunkRead = 0;
    }

    const auto count = juce::jmin (maxSamples, chunkSamples - chunkRead);

    for (int channel = 0; channel < numChannels; ++channel)
        std::memcpy (destination[channel], chunk.getReadPointer (channel, chunkRead), sizeof (float) * (size_t) count);

    chunkRead += count;
    return count;
}
