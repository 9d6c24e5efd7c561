#include <gtest/gtest.h>

#include "StreamRecorder.h"
#include "helpers/SmallDisk.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

namespace
{
// One 16-bit step, the coarsest error the conversion may make, with room for the asymmetric
// scaling of negative and positive full scale. A channel mix-up or a shifted block is far larger.
constexpr float sixteenBitTolerance = 2.0f / 32768.0f;

// A block whose channel c holds a different ramp per channel and per block, so that a channel
// swap, a lost block or a repeated block all change what the file holds.
juce::AudioBuffer<float> makeBlock (int numChannels, int numSamples, int blockIndex)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (c, i,
                             0.4f * (float) (c + 1) / (float) numChannels * (float) i / (float) numSamples
                                 - 0.1f * (float) blockIndex);

    return block;
}
} // namespace

class StreamOutputFile : public ::testing::Test
{
protected:
    void write (juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        output.write (juce::AudioSourceChannelInfo (&block, start, numSamples));
    }

    // What a reader finds in the file once the writer thread has caught up, while it is open.
    WavFiles::Contents waitForSamples (int numSamples)
    {
        auto contents = WavFiles::read (file);

        for (int waited = 0; contents.audio.getNumSamples() < numSamples && waited < 5000; waited += 10)
        {
            juce::Thread::sleep (10);
            contents = WavFiles::read (file);
        }

        return contents;
    }

    TempFolder temp;
    juce::File file = temp / "stream.wav";
    StreamRecorder output;
};

TEST_F (StreamOutputFile, ArmedStreamIsAnEmptyValidWavAtTheGivenRate)
{
    ASSERT_TRUE (output.open (file, 48000.0, 2).wasOk());
    EXPECT_TRUE (output.isOpen());

    const auto contents = WavFiles::read (file);
    ASSERT_TRUE (contents.valid);
    EXPECT_EQ (contents.sampleRate, 48000.0);
    EXPECT_EQ (contents.bitsPerSample, 16);
    EXPECT_EQ (contents.audio.getNumChannels(), 2);
    EXPECT_EQ (contents.audio.getNumSamples(), 0);

    output.close();
    EXPECT_FALSE (output.isOpen());
    EXPECT_TRUE (WavFiles::read (file).valid);
}

// The writer thread brings the header up to date while the stream runs: a reader (or a crash)
// finds a valid file holding every block written a moment before.
TEST_F (StreamOutputFile, FileHoldsEveryBlockSoFarWhileItIsStillOpen)
{
    constexpr int blockSize = 512;
    ASSERT_TRUE (output.open (file, 44100.0, 2).wasOk());

    juce::AudioBuffer<float> expected (2, 0);

    for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        const auto block = makeBlock (2, blockSize, blockIndex);
        auto writable = block;
        write (writable, 0, blockSize);

        expected.setSize (2, (blockIndex + 1) * blockSize, true);
        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, blockIndex * blockSize, block, c, 0, blockSize);

        const auto contents = waitForSamples (expected.getNumSamples());
        ASSERT_TRUE (contents.valid) << "after block " << blockIndex;
        ASSERT_EQ (contents.audio.getNumSamples(), expected.getNumSamples()) << "after block " << blockIndex;

        for (int c = 0; c < 2; ++c)
            EXPECT_LE (WavFiles::maxDifference (contents.audio, c, expected, c), sixteenBitTolerance);
    }
}

TEST_F (StreamOutputFile, OnlyTheBlockRegionIsWritten)
{
    ASSERT_TRUE (output.open (file, 44100.0, 1).wasOk());
    auto buffer = makeBlock (1, 300, 0);
    write (buffer, 100, 150);
    output.close();

    const auto contents = WavFiles::read (file);
    ASSERT_EQ (contents.audio.getNumSamples(), 150);
    EXPECT_LE (WavFiles::maxDifference (contents.audio, 0, buffer, 0, 0, 100), sixteenBitTolerance);
}

struct ChannelCase
{
    const char* name;
    int fileChannels;
    int blockChannels;
};

class StreamOutputChannels : public StreamOutputFile, public ::testing::WithParamInterface<ChannelCase>
{};

TEST_P (StreamOutputChannels, BlockChannelsAreWrittenInOrderAndMissingOnesAreSilent)
{
    const auto& c = GetParam();
    ASSERT_TRUE (output.open (file, 48000.0, c.fileChannels).wasOk());

    auto block = makeBlock (c.blockChannels, 256, 1);
    write (block, 0, 256);
    output.close();

    const auto contents = WavFiles::read (file);
    ASSERT_EQ (contents.audio.getNumChannels(), c.fileChannels);
    ASSERT_EQ (contents.audio.getNumSamples(), 256);

    for (int channel = 0; channel < c.fileChannels; ++channel)
    {
        if (channel < c.blockChannels)
            EXPECT_LE (WavFiles::maxDifference (contents.audio, channel, block, channel), sixteenBitTolerance);
        else
            EXPECT_EQ (contents.audio.getMagnitude (channel, 0, 256), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (StreamOutput, StreamOutputChannels,
                          ::testing::Values (ChannelCase { "MonoFileFromStereoDevice", 1, 2 },
                                             ChannelCase { "StereoFileFromMonoBlock", 2, 1 },
                                             ChannelCase { "SameCount", 2, 2 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (StreamOutputFile, ExistingFileIsReplacedNotAppendedTo)
{
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old contents ", 10000)));

    ASSERT_TRUE (output.open (file, 48000.0, 2).wasOk());
    output.close();

    const auto contents = WavFiles::read (file);
    ASSERT_TRUE (contents.valid);
    EXPECT_EQ (contents.audio.getNumSamples(), 0);
    // A bare header is about a hundred bytes; the old contents were 130 kB.
    EXPECT_LT (file.getSize(), 1000);
}

TEST_F (StreamOutputFile, ClosedStreamIgnoresFurtherBlocks)
{
    ASSERT_TRUE (output.open (file, 48000.0, 1).wasOk());
    auto block = makeBlock (1, 128, 0);
    write (block, 0, 128);
    output.close();
    write (block, 0, 128);

    EXPECT_EQ (WavFiles::read (file).audio.getNumSamples(), 128);
}

TEST_F (StreamOutputFile, FileThatCannotBeCreatedLeavesNothingOpen)
{
    const juce::File cannotBeCreated[] = { temp / "missing-folder/stream.wav", temp.get() };

    for (const auto& target : cannotBeCreated)
    {
        EXPECT_TRUE (output.open (target, 48000.0, 2).failed()) << target.getFullPathName();
        EXPECT_FALSE (output.isOpen());
    }

    EXPECT_TRUE (temp.get().isDirectory()) << "a folder chosen as the target must not be deleted";
}

namespace
{
// What a sink saw, kept by the test: the recorder deletes its sink when it closes.
struct SinkRecord
{
    std::atomic<bool> calledOnAudioThread { false };
    std::atomic<juce::int64> samplesWritten { 0 };
};

// A sink as slow as a stalled disk: every write waits until the test lets it go, and notes
// whether it was called on the thread that plays the part of the audio thread.
class StalledWriter final : public juce::AudioFormatWriter
{
public:
    StalledWriter (juce::WaitableEvent& releaseToUse, int numChannels, SinkRecord* recordToKeep = nullptr)
        : juce::AudioFormatWriter (nullptr, "Stalled", 48000.0, (unsigned int) numChannels, 16),
          release (releaseToUse),
          record (recordToKeep)
    {
    }

    bool write (const int**, int numSamples) override
    {
        const auto onAudioThread = juce::Thread::getCurrentThreadId() == audioThread;
        release.wait (-1);

        if (record != nullptr)
        {
            record->calledOnAudioThread = record->calledOnAudioThread || onAudioThread;
            record->samplesWritten += numSamples;
        }

        return true;
    }

private:
    juce::WaitableEvent& release;
    SinkRecord* record;
    const juce::Thread::ThreadID audioThread = juce::Thread::getCurrentThreadId();
};
} // namespace

// The audio thread only copies into the FIFO: while the disk stalls, blocks keep going in at once
// (nothing waits for the sink, which is only ever called from the writer thread), and once the
// disk recovers every block reaches it.
TEST (StreamRecorderSink, AStalledDiskNeverHoldsUpTheAudioThread)
{
    juce::WaitableEvent release { true }; // once let go, every later write goes through
    SinkRecord stalled;
    StreamRecorder recorder;
    recorder.open (std::make_unique<StalledWriter> (release, 2, &stalled));

    constexpr int blockSize = 512, numBlocks = 200; // about two seconds at 48 kHz: within the FIFO
    auto block = makeBlock (2, blockSize, 0);

    for (int i = 0; i < numBlocks; ++i)
        recorder.write (juce::AudioSourceChannelInfo (&block, 0, blockSize));

    // Had a write waited for the sink, this thread would still be stuck in the first block.
    EXPECT_FALSE (stalled.calledOnAudioThread.load());

    release.signal();
    recorder.close();

    EXPECT_EQ (stalled.samplesWritten.load(), (juce::int64) numBlocks * blockSize);
    EXPECT_FALSE (stalled.calledOnAudioThread.load());
}

// A disk that stalls for longer than the FIFO holds loses the blocks that find it full, and says
// how many; it never blocks the audio thread to keep them.
TEST (StreamRecorderSink, BlocksThatFindTheFifoFullAreCountedAsLost)
{
    juce::WaitableEvent release { true }; // once let go, every later write goes through
    StreamRecorder recorder;
    recorder.open (std::make_unique<StalledWriter> (release, 1));

    constexpr int blockSize = 4800;
    const auto fifoSamples = (int) (48000.0 * StreamRecorder::fifoSeconds);
    const auto numBlocks = fifoSamples / blockSize + 10;
    auto block = makeBlock (1, blockSize, 0);

    for (int i = 0; i < numBlocks; ++i)
        recorder.write (juce::AudioSourceChannelInfo (&block, 0, blockSize));

    release.signal();
    const auto lost = recorder.close();

    // The writer thread may empty part of the FIFO before its first (stalled) write, so between
    // the ten blocks beyond the FIFO and those plus one FIFO of blocks are lost, in whole blocks.
    EXPECT_GE (lost, (juce::int64) 10 * blockSize);
    EXPECT_EQ (lost % blockSize, 0);
}

// A disk that fills while the stream runs: the stream stops by itself, says why, and the file is
// a valid WAV holding exactly the samples its header declares (it used to go on silently, its
// header counting samples that never reached the disk).
TEST (StreamRecorderFile, AFullDiskStopsTheStreamAndKeepsAValidFile)
{
    SmallDisk disk;

    if (! disk.mounted())
        GTEST_SKIP() << disk.refusal();

    disk.leaveFree (200 * 1024);
    const auto file = disk / "stream.wav";
    std::atomic<int> failures { 0 };
    StreamRecorder recorder ([&] { ++failures; });
    ASSERT_TRUE (recorder.open (file, 48000.0, 2).wasOk());

    constexpr int blockSize = 512;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int blocks = 0;

    // 200 KB is about a second of 16-bit stereo; the writer thread finds the disk full soon after.
    while (! recorder.hasFailed() && juce::Time::getMillisecondCounter() < deadline)
    {
        auto block = makeBlock (2, blockSize, blocks++);
        recorder.write (juce::AudioSourceChannelInfo (&block, 0, blockSize));
        juce::Thread::sleep (1); // the pace of an audio device, roughly: the disk, not the FIFO, runs out
    }

    ASSERT_TRUE (recorder.hasFailed()) << "the stream never noticed the full disk";
    EXPECT_EQ (failures.load(), 1) << "said once";
    recorder.close();
    EXPECT_EQ (recorder.getResult().getErrorMessage(), "writing failed (is the disk full?)");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr) << "the file is a WAV file";
    EXPECT_GT (reader->lengthInSamples, 48000 / 2) << "what was written before is kept";
    // The header's size is that of a stream closed before any block.
    TempFolder temp;
    StreamRecorder empty;
    ASSERT_TRUE (empty.open (temp / "empty.wav", 48000.0, 2).wasOk());
    empty.close();
    constexpr int bytesPerFrame = 4;
    EXPECT_EQ (file.getSize(), (temp / "empty.wav").getSize() + reader->lengthInSamples * bytesPerFrame)
        << "the header declares exactly the samples the file holds";
}
