#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

// Zooming and scrolling the overview as a user does: the wheel over it, the keys' commands, the
// scroll bar, and the range marked with the mouse at a deep zoom. The overview is 992 pixels
// wide and the wave ten seconds at 48 kHz.

class OverviewZoomTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        const auto file = ToneFiles::write (temp / "tone.wav", 1, 48000.0, { { 480.0, 10.0 } });
        ASSERT_TRUE (loadFile (file));
        ASSERT_EQ (waveform().getWidth(), 992);
    }

    // A notch of the wheel over the overview at x, arriving at the waveform as the mouse sends it.
    void wheel (float x, float deltaY, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        waveform().mouseWheelMove (overviewEvent (x, 100.0f, {}), details);
    }

    bool invoke (juce::CommandID id) { return content->getCommandManager().invokeDirectly (id, false); }

    const OverviewView& view() { return waveform().getView(); }
    juce::ScrollBar& scrollBar() { return content->getOverview().getScrollBar(); }
};

TEST_F (OverviewZoomTest, TheWheelZoomsAroundTheMouseAndAPressThenMarksToTheSample)
{
    const auto underMouse = waveform().sampleAtPixel (300.0);
    EXPECT_FALSE (scrollBar().isVisible());

    for (int notch = 0; notch < 40; ++notch)
        wheel (300.0f, 0.125f);

    // Forty steps of 1.5 reach the deepest zoom: one sample a pixel.
    EXPECT_DOUBLE_EQ (view().getVisibleSamples(), 992.0);
    // The sample under the mouse stays under it, within the one sample that a pixel is here.
    EXPECT_NEAR ((double) waveform().sampleAtPixel (300.0), (double) underMouse, 1.0);
    EXPECT_TRUE (scrollBar().isVisible());

    pressOverview (301.0f, 100.0f);
    EXPECT_EQ (content->getPlayer().getRangeStart(), waveform().sampleAtPixel (301.0))
        << "a press marks the sample under it at any zoom";
    EXPECT_NEAR ((double) content->getPlayer().getRangeStart(), (double) underMouse + 1.0, 1.0);
}

TEST_F (OverviewZoomTest, SidewaysWheelAndTheScrollBarScrollAZoomedView)
{
    ASSERT_TRUE (invoke (OverviewPanel::zoomInCommand));
    ASSERT_TRUE (invoke (OverviewPanel::zoomInCommand));
    const auto visible = view().getVisibleSamples();
    ASSERT_NEAR (visible, 480000.0 / 2.25, 1.0) << "two steps of 1.5 around the needle";

    const auto first = view().getFirstSample();
    wheel (500.0f, 0.0f, -0.125f);
    EXPECT_NEAR (view().getFirstSample(), first + visible / 10.0, 1.0) << "a notch scrolls a tenth of the view";
    EXPECT_DOUBLE_EQ (view().getVisibleSamples(), visible);

    scrollBar().setCurrentRangeStart (200000.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (view().getFirstSample(), 200000.0);
}

TEST_F (OverviewZoomTest, ZoomToRangeShowsTheRangeAndWholeFileComesBack)
{
    content->getOverview().setRange (96000, 144000);
    ASSERT_TRUE (invoke (OverviewPanel::zoomToRangeCommand));
    EXPECT_DOUBLE_EQ (view().getFirstSample(), 96000.0);
    EXPECT_DOUBLE_EQ (view().getVisibleSamples(), 48000.0);
    EXPECT_EQ (waveform().getStartPixel(), 0);
    EXPECT_EQ (waveform().getEndPixel(), 992);

    ASSERT_TRUE (invoke (OverviewPanel::showWholeCommand));
    EXPECT_FALSE (view().isZoomed());
    EXPECT_FALSE (scrollBar().isVisible());
}

TEST_F (OverviewZoomTest, AMiddleButtonDragMovesTheViewAndMarksNothing)
{
    content->getOverview().setRange (96000, 144000);
    ASSERT_TRUE (invoke (OverviewPanel::zoomToRangeCommand));
    const juce::ModifierKeys middle { juce::ModifierKeys::middleButtonModifier };

    pressOverview (500.0f, 100.0f, middle);
    // A drag from x = 500 to 400: the wave follows the mouse, 100 pixels to the left.
    const juce::Point<float> from (500.0f, 100.0f), to (400.0f, 100.0f);
    const auto now = juce::Time::getCurrentTime();
    waveform().mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), to, middle,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &waveform(), &waveform(), now, from, now, 1, false });

    EXPECT_NEAR (view().getFirstSample(), 96000.0 + 100.0 * 48000.0 / 992.0, 1.0);
    EXPECT_EQ (content->getPlayer().getRangeStart(), 96000) << "the middle button marks nothing";
    EXPECT_EQ (content->getPlayer().getRangeEnd(), 144000);
}
