#include "JackContentFixture.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

// The live stream end to end: a private JACK server with its dummy backend, the real main
// content playing through the framework's JACK device, and a capture client of the test's own
// that records what reached the server. The stream file is judged against that recording.

namespace
{
// One 16-bit step and a little: the file holds the played floats rounded to 16 bits.
constexpr float sixteenBitTolerance = 2.0f / 32768.0f;

// A sine of amplitude 0.5 has an RMS of 0.35; a stretch quieter than this is a gap.
constexpr float gapRms = 0.05f;

// Index of the first sample louder than a gap, or -1.
int firstSound (const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (samples[i]) > gapRms)
            return i;

    return -1;
}
} // namespace

class StreamJackTest : public JackContentFixture
{
protected:
    // Seconds of capture a test may fill: far more than any test here plays.
    StreamJackTest()
        : JackContentFixture (30.0)
    {
    }

    void load (double seconds, bool loop)
    {
        const auto file = ToneFiles::write (temp / "tone.wav", 2, rate, { { 480.0, seconds } });
        ASSERT_TRUE (loadFile (file));
        MessageLoop::drain();

        if (loopButton().getToggleState() != loop)
            click (loopButton());
    }

    juce::File streamFile = temp / "stream.wav";
};

TEST_F (StreamJackTest, ArmedWhileStoppedRecordsOneRunOfPlaybackAndClosesAtItsEnd)
{
    load (1.0, false);
    ASSERT_TRUE (content->getOutput().startStream (streamFile));
    EXPECT_EQ (streamButton().getButtonText(), "waiting play");
    EXPECT_EQ (streamButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffb8860b));

    // From a tenth of a second of the stopped player's silence before the press, wherever the
    // capture stands when the press lands.
    const auto playedFrom = juce::jmax (0, capture->getNumFramesRecorded() - (int) (0.1 * rate));
    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return streamButton().getButtonText() == "RECORDING"; }, 2000));
    EXPECT_EQ (streamButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffff0000));

    // The range ends without loop, the tails play out, and the stream closes with the playback.
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "play"; }, 5000));
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return streamButton().getButtonText() == "stream output"; }, 1000));
    EXPECT_EQ (streamButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff2f4f4f));
    wait (0.05); // the capture client runs after the program in each cycle: let it catch up
    const auto playedTo = capture->getNumFramesRecorded();

    const auto stream = WavFiles::read (streamFile);
    ASSERT_TRUE (stream.valid);
    EXPECT_EQ (stream.sampleRate, rate);
    EXPECT_EQ (stream.bitsPerSample, 16);
    ASSERT_EQ (stream.audio.getNumChannels(), 2);

    // Whole device blocks, the second of range and the tails: no more than what played meanwhile.
    const auto length = stream.audio.getNumSamples();
    EXPECT_EQ (length % blockSize, 0);
    EXPECT_GE (length, (int) rate);
    EXPECT_LE (length, playedTo - playedFrom);

    // The file holds what reached the server, block for block: line the two up at the first
    // sound and compare every block from there to the end of the file. A machine busy with other
    // tests can make the server miss a period of the app now and then (the capture then holds a
    // stale or empty period, and the rest comes a period later), so each block may be found up
    // to two periods from where the one before it was, and two blocks may be missing.
    const auto played = capture->getChannel (0, playedFrom, playedTo);
    const auto soundInFile = firstSound (stream.audio.getReadPointer (0), length);
    const auto soundPlayed = firstSound (played.data(), (int) played.size());
    ASSERT_GE (soundInFile, 0);
    ASSERT_GE (soundPlayed, soundInFile);
    auto offset = soundPlayed - soundInFile;

    const auto blockMatchesAt = [&] (int fileStart, int playedStart)
    {
        if (playedStart < 0 || playedStart + blockSize > (int) played.size())
            return false;

        for (int i = 0; i < blockSize; ++i)
            if (std::abs (stream.audio.getSample (0, fileStart + i) - played[(size_t) (playedStart + i)])
                > sixteenBitTolerance)
                return false;

        return true;
    };

    const auto numBlocks = length / blockSize;
    int matched = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (const auto shift : { 0, blockSize, -blockSize, 2 * blockSize, -2 * blockSize })
        {
            if (blockMatchesAt (block * blockSize, offset + block * blockSize + shift))
            {
                offset += shift;
                ++matched;
                break;
            }
        }
    }

    EXPECT_GE (matched, numBlocks - 2) << "of " << numBlocks << " blocks";

    // Closed: the stream does not grow when playback runs again.
    click (playButton());
    wait (0.3);
    EXPECT_EQ (WavFiles::read (streamFile).audio.getNumSamples(), length);
}

TEST_F (StreamJackTest, PauseLeavesNoSilenceInTheFile)
{
    load (4.0, true);
    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }, 2000));
    wait (0.3); // past the engines' start-up latency, so the file starts with sound

    ASSERT_TRUE (content->getOutput().startStream (streamFile));
    EXPECT_EQ (streamButton().getButtonText(), "RECORDING");
    wait (0.5);

    click (pauseButton());
    wait (0.3); // what was played before the pause reaches the file within a header interval
    const auto pausedLength = WavFiles::read (streamFile).audio.getNumSamples();
    wait (0.5);
    EXPECT_EQ (WavFiles::read (streamFile).audio.getNumSamples(), pausedLength) << "nothing is written while paused";

    click (pauseButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }, 2000));
    wait (0.5);
    click (streamButton());
    EXPECT_EQ (streamButton().getButtonText(), "stream output");

    // A steady tone with the pause cut out: every block-sized stretch of the file is loud.
    const auto stream = WavFiles::read (streamFile);
    ASSERT_TRUE (stream.valid);
    ASSERT_GT (stream.audio.getNumSamples(), (int) (0.9 * rate));

    for (int start = 0; start + blockSize <= stream.audio.getNumSamples(); start += blockSize / 2)
        ASSERT_GT (stream.audio.getRMSLevel (0, start, blockSize), gapRms) << "gap at sample " << start;
}

TEST_F (StreamJackTest, FileIsAValidWavAfterEveryBlockWhileRecording)
{
    load (4.0, true);
    ASSERT_TRUE (content->getOutput().startStream (streamFile));
    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return streamButton().getButtonText() == "RECORDING"; }, 2000));

    // Read the file the way another program would while it grows: every read finds a complete
    // WAV file of whole blocks, and it never shrinks.
    int lastLength = 0, distinctLengths = 0;
    juce::int64 lastSize = 0;

    for (int read = 0; read < 40; ++read)
    {
        ASSERT_TRUE (MessageLoop::waitUntil ([&] { return streamFile.getSize() != lastSize; }, 5000)) << "read " << read;
        lastSize = streamFile.getSize();
        const auto contents = WavFiles::read (streamFile);
        ASSERT_TRUE (contents.valid) << "read " << read;
        const auto length = contents.audio.getNumSamples();
        ASSERT_EQ (length % blockSize, 0) << "read " << read;
        ASSERT_GE (length, lastLength);
        distinctLengths += length != lastLength ? 1 : 0;
        lastLength = length;
    }

    // The header is brought up to date at least every 100 ms while the stream runs, so 1.2 s of
    // reads see it grow many times; a header written only at the end would show one length.
    EXPECT_GE (distinctLengths, 5) << "last length " << lastLength;
}
