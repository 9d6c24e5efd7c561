/*
 * A single-producer, single-consumer pipeline: write copies audio-thread blocks into a buffer
 * indexed by an AbstractFifo, and run on the writer thread drains it into the AudioFormatWriter
 * every writeIntervalMs. The header is flushed at most once per headerIntervalMs. open builds a
 * 16-bit WAV writer on a CheckedFileStream whose shared Outcome reports disk errors. start sizes
 * the FIFO and starts the thread before taking is raised. close lowers taking, lets the thread
 * drain what is left, then flushes and drops the writer.
 */
#include "StreamRecorder.h"

StreamRecorder::StreamRecorder (std::function<void()> onFailure)
    : juce::Thread ("Velmar stream writer"),
      failed (std::move (onFailure))
{
}

StreamRecorder::~StreamRecorder()
{
    close();
}

juce::Result StreamRecorder::open (const juce::File& file, double sampleRate, int numChannels)
{
    close();

    // An existing file is deleted first; one that cannot be deleted fails before anything is
    // opened.
    if (file.isDirectory() || (file.existsAsFile() && ! file.deleteFile()))
        return juce::Result::fail ("Unable to create the file\n" + file.getFullPathName());

    // The outcome is shared between the stream and the recorder, so errors inside the stream can
    // be read after the flush below and later by getResult.
    auto fileOutcome = std::make_shared<juce::Result> (juce::Result::ok());
    auto fileStream = std::make_unique<CheckedFileStream> (file, fileOutcome);

    if (! fileStream->openedOk())
        return juce::Result::fail ("Unable to create the file\n" + file.getFullPathName());

    std::unique_ptr<juce::AudioFormatWriter> wavWriter (juce::WavAudioFormat().createWriterFor (
        fileStream.get(), sampleRate, (unsigned int) numChannels, 16, juce::StringPairArray (false), 0));

    if (wavWriter == nullptr)
        return juce::Result::fail ("Unable to create a WAV file of " + juce::String (numChannels) + " channels\n"
                                   + file.getFullPathName());

    fileStream.release(); // the writer owns the file stream now and closes it with itself

    // The header is written at once, so even a stream closed before any block is a valid WAV file.
    wavWriter->flush();

    // The header flush is the first write to disk, so a disk that refuses it is caught here,
    // before the thread starts.
    if (fileOutcome->failed())
        return juce::Result::fail ("Unable to write the file (" + fileOutcome->getErrorMessage() + ")\n"
                                   + file.getFullPathName());

    start (std::move (wavWriter), std::move (fileOutcome));
    return juce::Result::ok();
}

void StreamRecorder::open (std::unique_ptr<juce::AudioFormatWriter> newWriter)
{
    start (std::move (newWriter), nullptr);
}

void StreamRecorder::start (std::unique_ptr<juce::AudioFormatWriter> newWriter, CheckedFileStream::Outcome fileOutcome)
{
    close();

    writer = std::move (newWriter);
    outcome = std::move (fileOutcome);
    writeFailed = false;
    // At 48000 Hz this gives 48000 × 4 = 192000 samples; at 8000 Hz, 32000 is below the floor, so
    // the FIFO gets 65536.
    const auto fifoSamples = juce::jmax (1 << 16, (int) (writer->getSampleRate() * fifoSeconds));
    fifoBuffer.setSize ((int) writer->getNumChannels(), fifoSamples);
    fifo.setTotalSize (fifoSamples);
    fifo.reset();
    droppedSamples = 0;
    lastHeaderTime = juce::Time::getMillisecondCounter();
    headerBehind = false;

    startThread (juce::Thread::Priority::normal);
    // taking is raised last, with release ordering, so a write that sees it also sees the sized
    // buffer and the reset FIFO.
    taking.store (true, std::memory_order_release);
}

void StreamRecorder::stopTaking() noexcept
{
    taking.store (false, std::memory_order_release);
}

juce::int64 StreamRecorder::close()
{
    stopTaking();

    // With nothing open this returns 0 lost samples; stopTaking above has still run.
    if (writer == nullptr)
        return 0;

    // The thread writes what the FIFO still holds before it ends.
    stopThread (-1);
    // The final flush rewrites the header with the full length before the writer is destroyed.
    writer->flush();
    writer.reset();
    return droppedSamples.load();
}

void StreamRecorder::write (const juce::AudioSourceChannelInfo& block) noexcept
{
    // Real-time: must not allocate, lock or wait.
    if (! taking.load (std::memory_order_acquire) || block.numSamples <= 0)
        return;

    // The whole block is dropped, never a part of it, so the file never holds a cut block;
    // droppedSamples counts samples per channel.
    if (fifo.getFreeSpace() < block.numSamples)
    {
        droppedSamples += block.numSamples;
        return;
    }

    const auto scope = fifo.write (block.numSamples);
    const auto blockChannels = block.buffer->getNumChannels();

    // The loop runs over the file's channels, not the block's: extra block channels are ignored
    // and missing ones are cleared to silence.
    for (int channel = 0; channel < fifoBuffer.getNumChannels(); ++channel)
    {
        const auto copy = [&] (int fifoStart, int count, int blockOffset)
        {
            if (count <= 0)
                return;

            if (channel < blockChannels)
                fifoBuffer.copyFrom (channel, fifoStart, *block.buffer, channel, block.startSample + blockOffset, count);
            else
                fifoBuffer.clear (channel, fifoStart, count);
        };

        // A write that wraps around the ring fills two regions. With 100 samples and 30 free
        // before the end, samples 0–29 go at the end and samples 30–99 go to the start.
        copy (scope.startIndex1, scope.blockSize1, 0);
        copy (scope.startIndex2, scope.blockSize2, scope.blockSize1);
    }
}

void StreamRecorder::run()
{
    while (! threadShouldExit())
    {
        drainFifo();
        wait (writeIntervalMs);
    }

    // A last drain after the exit request catches blocks written since the previous pass; taking
    // is already false, so no more arrive.
    drainFifo();
}

void StreamRecorder::drainFifo()
{
    // After a failure nothing more is written, and the FIFO is left as it is.
    if (hasFailed())
        return;

    // A refused write ends the stream. The WAV writer then writes its header over the samples
    // that did reach the disk (the checked stream takes back a part-written block), so the file
    // stays a valid WAV of everything before the failure.
    if (const auto ready = fifo.getNumReady(); ready > 0)
    {
        // Takes every ready sample in up to two regions; the read scope releases them to the
        // producer when it goes out of scope.
        const auto scope = fifo.read (ready);

        if ((scope.blockSize1 > 0
             && ! writer->writeFromAudioSampleBuffer (fifoBuffer, scope.startIndex1, scope.blockSize1))
            || (scope.blockSize2 > 0
                && ! writer->writeFromAudioSampleBuffer (fifoBuffer, scope.startIndex2, scope.blockSize2)))
        {
            fail();
            return;
        }

        headerBehind = true;
    }

    const auto now = juce::Time::getMillisecondCounter();

    // Unsigned subtraction keeps the interval right even when the millisecond counter wraps
    // around.
    if (headerBehind && now - lastHeaderTime >= (juce::uint32) headerIntervalMs)
    {
        writer->flush();
        lastHeaderTime = now;
        headerBehind = false;

        // Errors from the header write show only through the stream's outcome. A writer made
        // elsewhere has no outcome, so only its write results count.
        if (outcome != nullptr && outcome->failed())
            fail();
    }
}

void StreamRecorder::fail()
{
    // Stops taking first, so the audio thread stops filling a FIFO that will never drain again.
    stopTaking();
    writeFailed.store (true, std::memory_order_release);

    if (failed)
        failed();
}
