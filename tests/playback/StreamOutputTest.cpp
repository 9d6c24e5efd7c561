/*
 * Checks that StreamOutput keeps a 16-bit WAV file valid on disk from the moment open succeeds.
 * After each writeBlock the file already holds every block so far, so the tests read it back
 * between writes without closing it. makeBlock builds ramps that differ by channel and by block;
 * these are compared sample by sample within one 16-bit step. Other tests cover writing only a
 * block's region, matching the block's channels to the file's, replacing an old file, ignoring
 * blocks after close, and failing to open a target that cannot be created.
 */
#include <gtest/gtest.h>

#include "StreamOutput.h"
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
            block.setSample (c, i, 0.4f * (float) (c + 1) / (float) numChannels * (float) i / (float) numSamples
                                       - 0.1f * (float) blockIndex);

    return block;
}
} // namespace

class StreamOutputFile : public ::testing::Test
{
protected:
    TempFolder temp;
    juce::File file = temp / "stream.wav";
    StreamOutput output;
};

TEST_F (StreamOutputFile, ArmedStreamIsAnEmptyValidWavAtTheGivenRate)
{
    // open alone must leave a readable header: 16 bits, the given rate and channels, and no
    // samples.
    ASSERT_TRUE (output.open (file, 48000.0, 2));
    EXPECT_TRUE (output.isOpen());

    const auto contents = WavFiles::read (file);
    ASSERT_TRUE (contents.valid);
    EXPECT_EQ (contents.sampleRate, 48000.0);
    EXPECT_EQ (contents.bitsPerSample, 16);
    EXPECT_EQ (contents.audio.getNumChannels(), 2);
    EXPECT_EQ (contents.audio.getNumSamples(), 0);

    output.close();
    EXPECT_FALSE (output.isOpen());
    // Closing the stream leaves the file valid.
    EXPECT_TRUE (WavFiles::read (file).valid);
}

TEST_F (StreamOutputFile, FileHoldsEveryBlockSoFarWhileItIsStillOpen)
{
    constexpr int blockSize = 512;
    ASSERT_TRUE (output.open (file, 44100.0, 2));

    juce::AudioBuffer<float> expected (2, 0);

    for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        const auto block = makeBlock (2, blockSize, blockIndex);
        // AudioSourceChannelInfo holds a non-const buffer pointer, so a mutable copy is handed
        // over and `block` stays as the reference.
        auto writable = block;
        output.writeBlock (juce::AudioSourceChannelInfo (&writable, 0, blockSize));

        // keepExistingContent is true, so `expected` grows by one block and keeps the blocks
        // before it.
        expected.setSize (2, (blockIndex + 1) * blockSize, true);
        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, blockIndex * blockSize, block, c, 0, blockSize);

        // Read while the stream is still open: every block written so far must already be in the
        // file.
        const auto contents = WavFiles::read (file);
        ASSERT_TRUE (contents.valid) << "after block " << blockIndex;
        ASSERT_EQ (contents.audio.getNumSamples(), expected.getNumSamples()) << "after block " << blockIndex;

        for (int c = 0; c < 2; ++c)
            EXPECT_LE (WavFiles::maxDifference (contents.audio, c, expected, c), sixteenBitTolerance);
    }
}

TEST_F (StreamOutputFile, OnlyTheBlockRegionIsWritten)
{
    ASSERT_TRUE (output.open (file, 44100.0, 1));
    auto buffer = makeBlock (1, 300, 0);
    // Starts at sample 100 and writes 150 samples, so the file must hold exactly 150, with its
    // sample 0 matching buffer sample 100.
    output.writeBlock (juce::AudioSourceChannelInfo (&buffer, 100, 150));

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
{
};

TEST_P (StreamOutputChannels, BlockChannelsAreWrittenInOrderAndMissingOnesAreSilent)
{
    const auto& c = GetParam();
    ASSERT_TRUE (output.open (file, 48000.0, c.fileChannels));

    auto block = makeBlock (c.blockChannels, 256, 1);
    output.writeBlock (juce::AudioSourceChannelInfo (&block, 0, 256));

    const auto contents = WavFiles::read (file);
    ASSERT_EQ (contents.audio.getNumChannels(), c.fileChannels);
    ASSERT_EQ (contents.audio.getNumSamples(), 256);

    for (int channel = 0; channel < c.fileChannels; ++channel)
    {
        // Block channels beyond the file's count are dropped; file channels beyond the block's
        // count must be exact silence.
        if (channel < c.blockChannels)
            EXPECT_LE (WavFiles::maxDifference (contents.audio, channel, block, channel), sixteenBitTolerance);
        else
            EXPECT_EQ (contents.audio.getMagnitude (channel, 0, 256), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (StreamOutput,
                          StreamOutputChannels,
                          ::testing::Values (ChannelCase { "MonoFileFromStereoDevice", 1, 2 },
                                             ChannelCase { "StereoFileFromMonoBlock", 2, 1 },
                                             ChannelCase { "SameCount", 2, 2 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (StreamOutputFile, ExistingFileIsReplacedNotAppendedTo)
{
    // 10,000 copies of a 13-character string give 130,000 bytes.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old contents ", 10000)));

    ASSERT_TRUE (output.open (file, 48000.0, 2));
    output.close();

    const auto contents = WavFiles::read (file);
    ASSERT_TRUE (contents.valid);
    EXPECT_EQ (contents.audio.getNumSamples(), 0);
    // A bare header is about a hundred bytes; the old contents were 130 kB.
    EXPECT_LT (file.getSize(), 1000);
}

TEST_F (StreamOutputFile, ClosedStreamIgnoresFurtherBlocks)
{
    ASSERT_TRUE (output.open (file, 48000.0, 1));
    auto block = makeBlock (1, 128, 0);
    output.writeBlock (juce::AudioSourceChannelInfo (&block, 0, 128));
    output.close();
    // Both kinds of write after close must leave the 128 samples already written.
    output.writeBlock (juce::AudioSourceChannelInfo (&block, 0, 128));
    output.writeRenderedBlock (block, 128);

    EXPECT_EQ (WavFiles::read (file).audio.getNumSamples(), 128);
}

TEST_F (StreamOutputFile, FileThatCannotBeCreatedLeavesNothingOpen)
{
    // A path inside a folder that does not exist, and the temporary folder itself.
    const juce::File cannotBeCreated[] = { temp / "missing-folder/stream.wav", temp.get() };

    for (const auto& target : cannotBeCreated)
    {
        EXPECT_FALSE (output.open (target, 48000.0, 2)) << target.getFullPathName();
        EXPECT_FALSE (output.isOpen());
    }

    // The failed open must not remove the folder it was given as a target.
    EXPECT_TRUE (temp.get().isDirectory()) << "a folder chosen as the target must not be deleted";
}
