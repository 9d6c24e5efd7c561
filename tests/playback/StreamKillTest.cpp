#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

// A process that streams is killed outright (SIGKILL: no destructor, no flush): the file it
// leaves is a valid WAV holding all it had played but the last moments.

namespace
{
constexpr double rate = 48000.0;

// What the stream's writer thread may not yet have put in the file and its header: one header
// interval (100 ms), one look at the FIFO (20 ms) and the block in hand, with room for a busy
// machine; well under the quarter of a second the file may lack.
constexpr double secondsAllowedMissing = 0.25;
} // namespace

TEST (StreamKill, AStreamKilledMidwayIsAValidWavMissingAtMostAQuarterSecond)
{
    TempFolder temp;
    const auto input = ToneFiles::write (temp / "tone.wav", 2, rate, { { 480.0, 5.0 } });
    const auto stream = temp / "stream.wav";

    juce::ChildProcess probe;
    ASSERT_TRUE (
        probe.start (juce::StringArray { VELMAR_STREAM_PROBE_PATH, input.getFullPathName(), stream.getFullPathName() },
                     juce::ChildProcess::wantStdOut));

    // Read the probe's running count until it has streamed a second and a half.
    juce::String output;
    juce::int64 streamedBeforeKill = 0;
    char buffer[256];

    while (streamedBeforeKill < (juce::int64) (1.5 * rate))
    {
        const auto read = probe.readProcessOutput (buffer, sizeof (buffer));
        ASSERT_GT (read, 0) << "the probe ended early: " << output;
        output += juce::String (buffer, (size_t) read);
        const auto lines = juce::StringArray::fromLines (output.upToLastOccurrenceOf ("\n", false, false));
        streamedBeforeKill = lines[lines.size() - 1].getLargeIntValue();
    }

    ASSERT_TRUE (probe.kill());
    probe.waitForProcessToFinish (5000);

    const auto file = WavFiles::read (stream);
    ASSERT_TRUE (file.valid);
    EXPECT_EQ (file.audio.getNumChannels(), 2);
    EXPECT_EQ (file.sampleRate, rate);

    const auto samples = (juce::int64) file.audio.getNumSamples();
    EXPECT_GE (samples, streamedBeforeKill - (juce::int64) (secondsAllowedMissing * rate));
    EXPECT_GT (file.audio.getRMSLevel (0, 0, file.audio.getNumSamples()), 0.1f) << "the tone is in the file";
}
