#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

// Presses and drags on the overview: range marking while stopped, seeking while playing.
// The overview is 992 pixels wide and the wave 48000 samples long, so pixel x maps to
// sample trunc (x * 48000 / 992).

class OverviewMouseTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        const auto file = ToneFiles::write (temp / "tone.wav", 1, 48000.0, { { 480.0, 1.0 } });
        ASSERT_TRUE (loadFile (file));
        ASSERT_EQ (content->getPlayer().getLength(), 48000);
        ASSERT_EQ (waveform().getWidth(), 992);
    }

    static juce::int64 sampleAt (int x) { return (juce::int64) x * 48000 / 992; }

    juce::int64 rangeStart() const { return content->getPlayer().getRangeStart(); }
    juce::int64 rangeEnd() const { return content->getPlayer().getRangeEnd(); }
    juce::int64 position() const { return content->getPlayer().getReadPosition(); }

    const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
};

TEST_F (OverviewMouseTest, WhileStoppedAPressSetsTheStartAndARightOrCtrlPressTheEnd)
{
    pressOverview (248.0f, 100.0f);
    EXPECT_EQ (rangeStart(), sampleAt (248));
    EXPECT_EQ (waveform().getStartPixel(), 248);

    pressOverview (744.0f, 100.0f, rightButton);
    EXPECT_EQ (rangeEnd(), sampleAt (744));
    EXPECT_EQ (waveform().getEndPixel(), 744);

    pressOverview (600.0f, 100.0f, ctrl);
    EXPECT_EQ (rangeEnd(), sampleAt (600));
    EXPECT_EQ (rangeStart(), sampleAt (248));
}

TEST_F (OverviewMouseTest, AStartPressedAtOrPastTheEndPushesTheEndOneSampleAfterIt)
{
    pressOverview (500.0f, 100.0f, rightButton);
    pressOverview (700.0f, 100.0f);

    EXPECT_EQ (rangeStart(), sampleAt (700));
    EXPECT_EQ (rangeEnd(), sampleAt (700) + 1);
}

TEST_F (OverviewMouseTest, ADragWhileStoppedMovesTheEndRightOfTheStartAndTheStartLeftOfIt)
{
    pressOverview (400.0f, 100.0f);

    dragOverview (800.0f, 100.0f);
    EXPECT_EQ (rangeStart(), sampleAt (400));
    EXPECT_EQ (rangeEnd(), sampleAt (800));

    dragOverview (100.0f, 100.0f);
    EXPECT_EQ (rangeStart(), sampleAt (100));
    EXPECT_EQ (rangeEnd(), sampleAt (800));
    EXPECT_EQ (waveform().getStartMarker(), sampleAt (100));

    // Dragged past the right edge (up to the 4-pixel margin that still counts as the
    // overview), the end stops at the wave's end.
    dragOverview (997.0f, 100.0f);
    EXPECT_EQ (rangeEnd(), 48000);
}

TEST_F (OverviewMouseTest, WhilePlayingAPressSeeksInsideTheMarkersAndJumpsToTheStartOutsideThem)
{
    openSilentDevice();
    pressOverview (248.0f, 100.0f);
    pressOverview (744.0f, 100.0f, rightButton);

    click (playButton());
    ASSERT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
    ASSERT_EQ (position(), sampleAt (248));

    pressOverview (496.0f, 100.0f);
    EXPECT_EQ (position(), sampleAt (496));
    EXPECT_EQ (rangeStart(), sampleAt (248)) << "a seek leaves the range alone";

    pressOverview (900.0f, 100.0f);
    EXPECT_EQ (position(), sampleAt (248));

    dragOverview (600.0f, 100.0f);
    EXPECT_EQ (position(), sampleAt (600));
}

TEST_F (OverviewMouseTest, PressesOutsideTheOverviewAreIgnored)
{
    // Coordinates here are relative to the overview, which lies at (4, 4): a press below its
    // bottom edge lands on the sliders' area.
    pressOverview (300.0f, 260.0f);
    EXPECT_EQ (rangeStart(), 0);
    EXPECT_EQ (rangeEnd(), 48000);
}
