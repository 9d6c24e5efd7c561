// The confined decoder process decodes every format the program reads to the same samples as the
// same decoding in the loading thread: the filter stops nothing a real file needs (the Ogg Vorbis
// codec, for one, asks the system how much memory there is when it sorts its codebooks).
#include "OutputFormat.h"
#include "PlayerLoad.h"
#include "helpers/TempFolder.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"

#include <gtest/gtest.h>

namespace
{
class NoticeCounter final : public Player::Listener
{
public:
    void loadNoticed (const juce::File&, const juce::String& line) override { lines.add (line); }
    juce::StringArray lines;
};

// Six seconds of a broad mixture: enough for every codec to build its full tables.
juce::File writeMusic (const juce::File& file)
{
    constexpr double rate = 44100.0;
    constexpr int frames = 6 * 44100;
    const auto music = TestWaves::toBuffer (TestSignals::musicLike (rate, frames, 2), 2);
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    juce::String error;
    auto writer = OutputFormat::createWriter (file, stream, rate, 2, {}, error);

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (music, 0, frames))
        return {};

    return file;
}

juce::File writeMp3 (const juce::File& file)
{
    const auto wav = writeMusic (file.withFileExtension (".wav"));
    juce::ChildProcess lame;

    if (wav == juce::File()
        || ! lame.start (
            juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), file.getFullPathName() }))
        return {};

    lame.waitForProcessToFinish (60000);
    return lame.getExitCode() == 0 ? file : juce::File();
}

class DecoderParity : public ::testing::TestWithParam<const char*>
{};

TEST_P (DecoderParity, TheConfinedDecoderGivesTheSamplesOfDecodingInProcess)
{
    TempFolder temp;
    const juce::String extension (GetParam());
    const auto target = temp / ("music" + extension).toRawUTF8();
    const auto file = extension == ".mp3" ? writeMp3 (target) : writeMusic (target);
    ASSERT_TRUE (file.existsAsFile()) << "could not make the " << extension << " file";

    Player confined, inProcess;
    DecoderOptions none;
    none.program = temp / "no-decoder-here";
    inProcess.setDecoder (none);

    NoticeCounter notices;
    confined.addListener (&notices);
    const auto viaDecoder = PlayerLoad (confined).load (file);
    const auto here = PlayerLoad (inProcess).load (file);
    confined.removeListener (&notices);

    ASSERT_TRUE (viaDecoder && viaDecoder->wasOk()) << (viaDecoder ? viaDecoder->getErrorMessage() : "no end");
    ASSERT_TRUE (here && here->wasOk()) << (here ? here->getErrorMessage() : "no end");
    EXPECT_TRUE (notices.lines.isEmpty()) << "the filter was refused: " << notices.lines.joinIntoString ("; ");

    const auto& a = confined.getWave();
    const auto& b = inProcess.getWave();
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    ASSERT_GT (a.getNumSamples(), 44100);

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        ASSERT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                                sizeof (float) * (size_t) a.getNumSamples()),
                   0)
            << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P (Formats, DecoderParity, ::testing::Values (".wav", ".aiff", ".flac", ".ogg", ".mp3"),
                          [] (const auto& info) { return std::string (info.param + 1); });
} // namespace
