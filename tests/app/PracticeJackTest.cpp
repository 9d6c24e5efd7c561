#include "JackContentFixture.h"
#include "SpeedScale.h"
#include "helpers/PassMeasure.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

// The speed trainer as a user runs it: set up in the practice window, switched on there, heard
// through a private JACK server with its dummy backend. The recording shows the four clicks of
// the count-in and each pass of the loop shorter than the one before, and the window's speed
// slider follows the passes.

class PracticeJackTest : public JackContentFixture
{
protected:
    PracticeJackTest()
        : JackContentFixture (30.0)
    {
    }

    // On a loaded machine the server may run a cycle that does not reach the recording, which then
    // lacks one block: the exact lengths are checked without a device (TrainerTest), here they
    // may be a block short.
    static constexpr int droppedCycle = blockSize;
};

TEST_F (PracticeJackTest, TheTrainerCountsInAndEachPassIsFaster)
{
    // One second with a loud first 50 ms, so each pass's start stands out.
    const auto file = temp / "riff.wav";
    ASSERT_TRUE (WavFiles::write (file, ToneFiles::accented (2, rate, 480.0, 1.0, 0.05, 0.8, 0.1), rate));
    ASSERT_TRUE (loadFile (file));

    content->getPractice().showPractice();
    auto& trainer = content->getPractice().getPracticeWindow()->getPanel().getTrainer();

    // From 60 % to 100 % in steps of 10 %, four clicks at 120 BPM first.
    const std::pair<int, double> fields[] = { { 0, 60.0 }, { 1, 100.0 }, { 2, 10.0 }, { 5, 4.0 }, { 6, 120.0 } };

    for (auto [field, value] : fields)
        trainer.getField (field).setValue (value, juce::sendNotificationSync);

    const auto start = capture->getNumFramesRecorded();
    click (trainer.getSwitch());
    EXPECT_EQ (playButton().getButtonText(), "stop") << "switching the trainer on plays";

    // 2 s of count-in and 6.5 s of passes.
    wait (9.5);
    const auto heard = capture->getChannel (0, start, capture->getNumFramesRecorded());

    const auto stretches = PassMeasure::soundingStretches (heard, 0.02f, 200);
    ASSERT_GE (stretches.size(), 5u);

    for (size_t click = 1; click < 4; ++click)
        EXPECT_NEAR (stretches[click].start - stretches[0].start, (int) click * 24000, droppedCycle)
            << "click " << click + 1;

    // The clicks rise above the accents' level too; the passes are the rises after the fourth.
    auto passStarts = PassMeasure::risesAbove (PassMeasure::envelope (heard, 100), 0.45f, 12000);
    passStarts.erase (passStarts.begin(), std::find_if (passStarts.begin(), passStarts.end(),
                                                        [&] (int rise) { return rise > stretches[3].end; }));
    ASSERT_GE (passStarts.size(), 5u);
    // Within the tone's first cycles, or a dropped block.
    EXPECT_NEAR (passStarts[0] - stretches[0].start, 4 * 24000, droppedCycle) << "the first pass on the fifth beat";

    const double speeds[] = { 60, 70, 80, 90 };

    for (size_t pass = 0; pass < std::size (speeds); ++pass)
    {
        // As in the trainer's own test (a hop either side for each start, and one block of the
        // new pass at the old speed), and a dropped block. Neighbouring speeds differ by 5000.
        EXPECT_NEAR (passStarts[pass + 1] - passStarts[pass], 48000.0 * 100.0 / speeds[pass], 700 + droppedCycle)
            << "pass " << pass + 1;
    }

    MessageLoop::waitUntil (
        [this] { return std::abs (speedSlider().getValue() - controlForPlaybackPercent (100.0)) < 1.0e-4; });
    EXPECT_NEAR (speedSlider().getValue(), controlForPlaybackPercent (100.0), 1.0e-4)
        << "the slider shows the speed reached";
    EXPECT_TRUE (trainer.getStatus().startsWith ("pass ")) << trainer.getStatus();
    EXPECT_TRUE (trainer.getStatus().endsWith ("at 100 % (target)")) << trainer.getStatus();
}
