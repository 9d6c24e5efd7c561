// A decoder that crashes or hangs on a file (as a codec library can on damaged data) costs the
// user only that file: the load fails with a clear reason, soon, and the file already loaded
// stays loaded and playable.
#include "PlayerLoad.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

#include <gtest/gtest.h>

namespace
{
struct FailingDecoder
{
    const char* name;
    const char* program;
    const char* reason;
};

class DecoderFailure : public ::testing::TestWithParam<FailingDecoder>
{};

TEST_P (DecoderFailure, FailsTheLoadWithItsReasonAndKeepsThePreviousFile)
{
    const auto& row = GetParam();
    TempFolder temp;
    Player player;
    PlayerLoad loading (player);

    const auto previous = ToneFiles::write (temp / "previous.wav", 2, 44100.0, { { 441.0, 0.5 } });
    const auto loaded = loading.load (previous);
    ASSERT_TRUE (loaded && loaded->wasOk()) << (loaded ? loaded->getErrorMessage() : "the load did not finish");
    const auto previousLength = player.getLength();
    ASSERT_GT (previousLength, 0);

    // Any file will do: the fake fails whatever it is given.
    const auto damaged = ToneFiles::write (temp / "damaged.wav", 1, 44100.0, { { 441.0, 0.5 } });
    DecoderOptions fake;
    fake.program = juce::File (row.program);
    fake.stallTimeoutMs = 300;
    player.setDecoder (fake);

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto failed = loading.load (damaged);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    ASSERT_TRUE (failed.has_value()) << "the load never finished";
    EXPECT_TRUE (failed->failed());
    EXPECT_EQ (failed->getErrorMessage(), row.reason);
    // Generous beside the 0.3 s timeout: a hang is minutes, or never.
    EXPECT_LT (seconds, 10.0);

    EXPECT_EQ (player.getLength(), previousLength);
    EXPECT_GT (player.getWave().getMagnitude (0, 0, (int) previousLength), 0.4f) << "the previous tone is still there";
}

INSTANTIATE_TEST_SUITE_P (
    Decoders, DecoderFailure,
    ::testing::Values (FailingDecoder { "Crashing", VELMAR_CRASHING_DECODER_PATH, ChildDecodedStream::crashedReason },
                       FailingDecoder { "Hanging", VELMAR_HANGING_DECODER_PATH, ChildDecodedStream::hungReason }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
