#pragma once

#include "CheckedFileStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>

// Records the live output into a WAV file without touching the disk on the audio thread. The
// audio thread only copies each block into a FIFO; a writer thread empties the FIFO into the file
// and brings the WAV header up to date at least every headerIntervalMs while samples arrive, so
// the file on disk is a valid WAV at every moment and, after a crash or a kill, misses at most
// about that much of what was played. When the disk refuses a write (it is full), the stream
// stops taking blocks and the file keeps, as a valid WAV, all that was written before; `failed`
// is called on the writer thread so the owner can close it and say why.
//
// Threads: open, stopTaking and close on the message thread; write on the audio thread. write
// must not run during open or close: the owner keeps the audio thread out around them (the
// player's callback lock) and holds that lock only for stopTaking, never while the FIFO drains.
class StreamRecorder final : private juce::Thread
{
public:
    explicit StreamRecorder (std::function<void()> failed = {});
    ~StreamRecorder() override;

    // Replaces any file at that path by an empty 16-bit WAV file at that rate and channel count.
    // Fails, with nothing open, when the file or its writer cannot be created.
    juce::Result open (const juce::File& file, double sampleRate, int numChannels);

    // Records into a writer made elsewhere (tests give a slow one).
    void open (std::unique_ptr<juce::AudioFormatWriter> writer);

    // After this the audio thread's writes are ignored. Cheap; the owner calls it with the audio
    // thread kept out, so that no write is half done when it returns.
    void stopTaking() noexcept;

    // Stops taking blocks, writes what the FIFO still holds, completes the header and closes the
    // file. Returns the number of samples per channel that were lost because the FIFO was full
    // (a disk slower than the audio).
    juce::int64 close();

    bool isOpen() const noexcept { return writer != nullptr; }

    // Whether a write failed since open; any thread.
    bool hasFailed() const noexcept { return writeFailed.load (std::memory_order_acquire); }
    // After close: ok, or why the file ends early ("writing failed (is the disk full?)").
    juce::Result getResult() const { return outcome != nullptr ? *outcome : juce::Result::ok(); }

    // Real time: copies the block's first channels (up to the file's count; missing ones become
    // silence) into the FIFO. Never blocks, never allocates. A block that finds the FIFO full is
    // dropped and counted.
    void write (const juce::AudioSourceChannelInfo& block) noexcept;

    // Headers are written at least this often while samples arrive.
    static constexpr int headerIntervalMs = 100;
    // The writer thread looks at the FIFO this often.
    static constexpr int writeIntervalMs = 20;
    // Seconds of audio the FIFO holds: how long the disk may stall before samples are lost.
    static constexpr double fifoSeconds = 4.0;

private:
    void run() override;
    void start (std::unique_ptr<juce::AudioFormatWriter>, CheckedFileStream::Outcome);
    void drainFifo();
    void fail();

    std::function<void()> failed;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    CheckedFileStream::Outcome outcome; // of the file open() made; null for a writer made elsewhere
    std::atomic<bool> writeFailed { false };
    juce::AbstractFifo fifo { 1 };
    juce::AudioBuffer<float> fifoBuffer;
    std::atomic<bool> taking { false };
    std::atomic<juce::int64> droppedSamples { 0 };
    juce::uint32 lastHeaderTime = 0;
    bool headerBehind = false;

    JUCE_DECLARE_NON_COPYABLE (StreamRecorder)
};
