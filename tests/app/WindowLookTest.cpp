#include "ContentFixture.h"
#include "ui/PixelProbe.h"
#include "helpers/DesktopWindows.h"
#include "helpers/ToneFiles.h"

#include "AppLook.h"
#include "DeviceWindow.h"

// The windows beside the main one in the program's look: message boxes (made by the default
// look, which the application sets to the program's), the audio settings window and the
// progress window (both take the look of the content that opens them).

namespace
{
const juce::Colour alertBackground { 0xff00008b };
const juce::Colour windowBackground { 0xff555555 };
const juce::Colour oldSettingsGrey { 0xffd3d3d3 };

juce::Image snapshotOf (juce::Component& component)
{
    return PixelProbe::paint (component, juce::Colours::magenta);
}
} // namespace

class WindowLookTest : public ContentFixture
{
protected:
    void TearDown() override
    {
        dismissAlerts();
        ContentFixture::TearDown();
    }
};

TEST_F (WindowLookTest, AMessageBoxIsDrawnInTheProgramsLook)
{
    AppLook::DefaultLook programLook;
    ASSERT_TRUE (loadFile (ToneFiles::write (temp / "tone.wav", 2, 48000.0, { { 480.0, 0.5 } })));
    ASSERT_EQ (content->deviceManager.getCurrentAudioDevice(), nullptr) << "no sound card and no JACK server here";

    click (playButton());
    auto* alert = showingAlert();
    ASSERT_NE (alert, nullptr);
    ASSERT_EQ (alert->getName(), "No audio output device");

    EXPECT_EQ (&alert->getLookAndFeel(), &programLook.get());
    const auto image = snapshotOf (*alert);
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 6), alertBackground);

    // The button in the main window's colours.
    juce::TextButton* ok = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            ok = button;
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->findColour (juce::TextButton::buttonColourId), content->findColour (juce::TextButton::buttonColourId));
}

TEST_F (WindowLookTest, TheAudioSettingsWindowIsDrawnInTheMainWindowsLook)
{
    content->showAudioSettings();
    auto* window = findOnDesktop<DeviceWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (&window->getLookAndFeel(), &content->getLookAndFeel());

    auto* settings = window->getContentComponent();
    ASSERT_NE (settings, nullptr);
    const auto image = snapshotOf (*settings);

    EXPECT_EQ (image.getPixelAt (2, image.getHeight() - 2), windowBackground);

    // The framework's older light grey filled nearly all of it; a few light pixels (text) are fine.
    const auto grey = PixelProbe::countPixels (
        image, image.getBounds(), [] (juce::Colour c) { return PixelProbe::distance (c, oldSettingsGrey) <= 8; });
    EXPECT_LT (grey, image.getWidth() * image.getHeight() / 50);

    content->closeSettingsWindows();
}

TEST_F (WindowLookTest, TheProgressWindowShowsAVisibleFillAndItsPercentage)
{
    ProgressWindow window ("Saving audio...", "Saving take.wav", *content, [] { return 0.41; }, {});
    EXPECT_EQ (&window.getLookAndFeel(), &content->getLookAndFeel());

    juce::ProgressBar* bar = nullptr;
    for (auto* child : window.getPanel().getChildren())
        if (auto* found = dynamic_cast<juce::ProgressBar*> (child))
            bar = found;
    ASSERT_NE (bar, nullptr);

    // The bar glides to a new value; wait until it shows the work's.
    const auto fill = content->findColour (juce::ProgressBar::foregroundColourId);
    const auto doneSoFar = [&]
    {
        const auto image = snapshotOf (*bar);
        return (double) PixelProbe::countPixels (image, { 0, image.getHeight() / 2, image.getWidth(), 1 },
                                                 [&] (juce::Colour c) { return c == fill; })
               / image.getWidth();
    };
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return doneSoFar() >= 0.39; }, 10000));

    const auto image = snapshotOf (*bar);
    const auto done = image.getPixelAt (image.getWidth() / 10, 4);
    const auto rest = image.getPixelAt (image.getWidth() * 9 / 10, 4);
    EXPECT_GE (PixelProbe::distance (done, rest), 128) << "fill " << done.toString() << ", track " << rest.toString();
    EXPECT_GE (PixelProbe::distance (rest, window.getPanel().findColour (juce::ResizableWindow::backgroundColourId)), 32)
        << "the track stands out from the window";

    // "41%" lies right of the fill's edge, drawn in the fill's colour.
    const auto textArea = image.getBounds().withSizeKeepingCentre (60, image.getHeight());
    EXPECT_GT (PixelProbe::countPixels (image, textArea,
                                        [&] (juce::Colour c) { return PixelProbe::distance (c, done) <= 40; }),
               30);
}
