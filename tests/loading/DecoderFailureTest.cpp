// A decoder that a damaged file crashes, hangs or takes over costs the user only that file: the
// process ends, the load fails with the sentence that says how, soon, and the file already loaded
// stays loaded and playable. The fake decoder confines itself as velmar-decode does and then
// tries what the confinement must stop.
#include "DecoderExit.h"
#include "PlayerLoad.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace
{
using DecoderExit::Ending;

struct Misbehaviour
{
    const char* mode; // the fake decoder reads it from the file's name
    Ending ending;
    int stallTimeoutMs;
};

class DecoderFailure : public ::testing::TestWithParam<Misbehaviour>
{};

TEST_P (DecoderFailure, EndsOnlyTheDecoderAndFailsTheLoadWithItsReason)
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

    const auto damaged = ToneFiles::write (temp / (std::string (row.mode) + ".wav").c_str(), 1, 44100.0,
                                           { { 441.0, 0.5 } });
    DecoderOptions fake;
    fake.program = juce::File (VELMAR_MISBEHAVING_DECODER_PATH);
    fake.stallTimeoutMs = row.stallTimeoutMs;
    player.setDecoder (fake);

    const auto failed = loading.load (damaged, 60000);

    ASSERT_TRUE (failed.has_value()) << "the load never finished";
    EXPECT_TRUE (failed->failed());
    EXPECT_EQ (failed->getErrorMessage(), juce::String (DecoderExit::reasonFor (row.ending)));

    EXPECT_EQ (player.getLength(), previousLength);
    EXPECT_GT (player.getWave().getMagnitude (0, 0, (int) previousLength), 0.4f) << "the previous tone is still there";
}

// A stall is noticed after its timeout; the rest end the process at once, or after the one CPU
// second the fake allows itself (spin), well inside a timeout that would otherwise take them for
// hung.
INSTANTIATE_TEST_SUITE_P (Decoders, DecoderFailure,
                          ::testing::Values (Misbehaviour { "crash", Ending::crashed, 10000 },
                                             Misbehaviour { "hang", Ending::stalled, 300 },
                                             Misbehaviour { "open-file", Ending::outOfLimits, 10000 },
                                             Misbehaviour { "socket", Ending::outOfLimits, 10000 },
                                             Misbehaviour { "exec", Ending::outOfLimits, 10000 },
                                             Misbehaviour { "allocate", Ending::outOfLimits, 10000 },
                                             Misbehaviour { "spin", Ending::outOfLimits, 10000 },
                                             Misbehaviour { "killed", Ending::stoppedFromOutside, 10000 }),
                          [] (const auto& info)
                          {
    auto name = std::string (info.param.mode);
    name.erase (std::remove (name.begin(), name.end(), '-'), name.end());
    return name;
});

// Where the system refuses the filter, the player says so once, not at every file.
class NoticeCounter final : public Player::Listener
{
public:
    void loadNoticed (const juce::File&, const juce::String& line) override { lines.add (line); }
    juce::StringArray lines;
};

TEST (UnfilteredDecoder, IsToldOnceAndItsFilesStillLoad)
{
    TempFolder temp;
    Player player;
    PlayerLoad loading (player);
    NoticeCounter notices;
    player.addListener (&notices);

    DecoderOptions fake;
    fake.program = juce::File (VELMAR_MISBEHAVING_DECODER_PATH);
    player.setDecoder (fake);

    for (const auto* name : { "unfiltered.wav", "unfiltered.flac" })
    {
        const auto loaded = loading.load (ToneFiles::write (temp / name, 1, 44100.0, { { 441.0, 0.5 } }));
        ASSERT_TRUE (loaded && loaded->wasOk()) << (loaded ? loaded->getErrorMessage() : "the load did not finish");
    }

    player.removeListener (&notices);
    EXPECT_EQ (notices.lines, juce::StringArray (Player::unfilteredDecoderNotice));
}

TEST (FilteredDecoder, SaysNothing)
{
    TempFolder temp;
    Player player;
    PlayerLoad loading (player);
    NoticeCounter notices;
    player.addListener (&notices);

    const auto loaded = loading.load (ToneFiles::write (temp / "tone.wav", 2, 44100.0, { { 441.0, 0.5 } }));
    player.removeListener (&notices);

    ASSERT_TRUE (loaded && loaded->wasOk()) << (loaded ? loaded->getErrorMessage() : "the load did not finish");
    EXPECT_TRUE (notices.lines.isEmpty()) << notices.lines.joinIntoString ("; ");
}

// The real decoder, killed from outside while it decodes (by a user's kill, an out-of-memory
// killer): the load ends with the sentence for that, not "stopped on damaged data".

// The pid of this process's child running velmar-decode, or 0.
pid_t runningDecoder()
{
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto afterName = stat.fromLastOccurrenceOf (") ", false, false);
        const auto parent = juce::StringArray::fromTokens (afterName, " ", "")[1].getIntValue();

        if (parent == (int) getpid() && stat.contains ("(velmar-decode)"))
            return (pid_t) entry.getFile().getFileName().getIntValue();
    }

    return 0;
}

TEST (RealDecoder, KilledFromOutsideIsReportedAsStopped)
{
    TempFolder temp;
    // A minute of audio: the decoder is still at it when the watcher finds it a few
    // milliseconds after it started.
    const auto file = ToneFiles::write (temp / "minute.wav", 2, 44100.0, { { 441.0, 60.0 } });
    Player player;
    PlayerLoad loading (player);

    std::atomic<bool> killed { false }, done { false };
    std::thread watcher (
        [&]
        {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (! done && juce::Time::getMillisecondCounter() < deadline)
        {
            if (const auto pid = runningDecoder(); pid > 0 && ::kill (pid, SIGKILL) == 0)
            {
                killed = true;
                return;
            }

            std::this_thread::yield();
        }
    });

    const auto result = loading.load (file, 60000);
    done = true;
    watcher.join();

    ASSERT_TRUE (killed) << "the decoder was never seen running";
    ASSERT_TRUE (result.has_value()) << "the load never finished";
    EXPECT_EQ (result->getErrorMessage(),
               juce::String (DecoderExit::reasonFor (DecoderExit::Ending::stoppedFromOutside)));
}
} // namespace
