#include "JackContentFixture.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

// Long work (loading a long file, rendering it) runs on threads of its own: the app's JACK client
// keeps delivering every period meanwhile, and the message thread keeps answering.

namespace
{
// Counts its ticks: a message thread busy with long work would starve it.
struct TickCounter final : juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// What the server recorded while some work ran, against the wall clock.
struct Stretch
{
    double milliseconds = 0.0;
    int framesRecorded = 0;

    // The share of the stretch's frames that the server recorded. A client whose callback
    // stalls holds the whole graph of the dummy server up, so nothing is recorded while it waits.
    double shareRecorded (double rate) const { return framesRecorded / (milliseconds * 0.001 * rate); }
};
} // namespace

class LongWorkJackTest : public JackContentFixture
{
protected:
    LongWorkJackTest()
        : JackContentFixture (120.0)
    {
    }

    void SetUp() override
    {
        JackContentFixture::SetUp();
        ticker.startTimer (20);
    }

    void TearDown() override
    {
        ticker.stopTimer();
        JackContentFixture::TearDown();
    }

    // Starts the work and runs the message loop while `busy` holds; the timer's ticks and the
    // server's frames meanwhile tell whether anything waited for the work.
    Stretch runWhile (const std::function<void()>& start, const std::function<bool()>& busy)
    {
        const auto firstFrame = capture->getNumFramesRecorded();
        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        ticksBefore = ticker.ticks;
        start();
        MessageLoop::waitUntil ([&] { return ! busy(); }, 60000);
        return { juce::Time::getMillisecondCounterHiRes() - startMs, capture->getNumFramesRecorded() - firstFrame };
    }

    void expectNothingWaited (const Stretch& work)
    {
        ASSERT_GT (work.milliseconds, 100.0) << "the work was too quick to say anything";

        // The server kept going: work that held the audio callback up would leave the capture
        // with nothing for its whole length. Without a real-time server, on a machine busy with
        // other tests, a quarter is what the server keeps up with at the worst measured here
        // (more than half); the worst callback and lock-hold times are measured by the benchmark.
        EXPECT_GE (work.shareRecorded (rate), 0.25) << "over " << work.milliseconds << " ms";

        // The 20 ms timer kept firing; a message thread busy with the work would give it none.
        EXPECT_GE (ticker.ticks - ticksBefore, (int) (work.milliseconds / 20.0 / 4.0))
            << "over " << work.milliseconds << " ms";
    }

    TickCounter ticker;
    int ticksBefore = 0;
};

TEST_F (LongWorkJackTest, LoadingALongFileStallsNeitherTheSoundNorTheWindow)
{
    // Three minutes of stereo: long enough that decoding and resampling take a noticeable while.
    const auto file = ToneFiles::write (temp / "long.wav", 2, rate, { { 480.0, 180.0 } });
    wait (0.2);

    const auto load = runWhile ([&] { content->openFile (file); }, [this] { return content->getPlayer().isLoading(); });

    ASSERT_EQ (content->getPlayer().getCurrentFile(), file);
    expectNothingWaited (load);
}

TEST_F (LongWorkJackTest, SavingTheOutputStallsNeitherTheSoundNorTheWindow)
{
    const auto file = ToneFiles::write (temp / "long.wav", 2, rate, { { 480.0, 60.0 } });
    ASSERT_TRUE (loadFile (file));
    wait (0.2);

    const auto target = temp / "saved.wav";
    const auto render = runWhile ([&] { EXPECT_TRUE (content->getOutput().renderToFile (target)); },
                                  [this] { return content->getPlayer().isRendering(); });

    expectNothingWaited (render);
    EXPECT_TRUE (WavFiles::read (target).valid);
}
