/*
 * Builds the real main content through ContentFixture and checks the controls' starting texts,
 * enabled and toggle states and slider ranges, and the fit of the speed text box. It also checks
 * the pause button's blink colours and how the settings window reacts to playback. Most actions go
 * through click, which drains the message loop. State that changes later, such as the play
 * button's text or an alert, is awaited with MessageLoop::waitUntil.
 */
#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

#include "DeviceWindow.h"

// The controls as a user first meets them, the blinking pause button and the audio
// settings window.

namespace
{
// Counts DeviceWindow components on the desktop directly. The tests can then compare what is
// really on screen with the content's own count of open settings windows.
int countSettingsWindowsOnDesktop()
{
    int count = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (dynamic_cast<DeviceWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
            ++count;

    return count;
}
}

class ControlsTest : public ContentFixture
{
protected:
    // The ASSERT here ends only this helper if the load fails, not the calling test, as gtest
    // fatal assertions only return from the current function.
    void loadShortTone()
    {
        const auto file = ToneFiles::write (temp / "tone.wav", 2, 48000.0, { { 480.0, 0.5 } });
        ASSERT_TRUE (loadFile (file));
    }
};

TEST_F (ControlsTest, ButtonsStartWithTheirTextsAndStates)
{
    // Expected holds references to the buttons, so the array can only be built after SetUp has
    // created the content.
    struct Expected
    {
        juce::TextButton& button;
        const char* text;
        bool enabled, on;
    };

    // Only what works without a file is enabled; loop starts on, A is the selected configuration.
    const Expected buttons[] = {
        { openButton(), "open", true, false },
        { playButton(), "play", false, false },
        { pauseButton(), "||", false, false },
        { settingsButton(), "settings", true, false },
        { loopButton(), "loop", true, true },
        { naturaliseButton(), "naturalise formants", true, false },
        { freezeButton(), "freeze", true, false },
        { resetButton(), "reset", true, false },
        { streamButton(), "stream output", false, false },
        { saveButton(), "save output", false, false },
        { aButton(), "A", true, true },
        { bButton(), "B", true, false },
    };

    for (auto& expected : buttons)
    {
        EXPECT_EQ (expected.button.getButtonText(), expected.text);
        EXPECT_EQ (expected.button.isEnabled(), expected.enabled) << expected.text;
        EXPECT_EQ (expected.button.getToggleState(), expected.on) << expected.text;
    }

    // Loop is on in the player too.
    EXPECT_TRUE (content->getPlayer().isLooping());
    // Both buttons share radio group 11, which is what untoggles A when B is clicked.
    EXPECT_EQ (aButton().getRadioGroupId(), 11);
    EXPECT_EQ (bButton().getRadioGroupId(), 11);
}

TEST_F (ControlsTest, SlidersStartAtZeroWithTheirRanges)
{
    struct Expected
    {
        juce::Slider& slider;
        double minimum, maximum;
        const char* text;
    };

    // The speed slider's range is -24 to 24, yet at 0 it shows "100.000%": its text is not the raw
    // value.
    const Expected sliders[] = {
        { pitchSlider(), -24.0, 24.0, "0.000" },
        { formantSlider(), -24.0, 24.0, "0.000" },
        { speedSlider(), -24.0, 24.0, "100.000%" },
        { mixSlider(), 0.0, 1.0, "0.000" },
    };

    for (auto& expected : sliders)
    {
        EXPECT_EQ (expected.slider.getValue(), 0.0) << expected.text;
        EXPECT_EQ (expected.slider.getMinimum(), expected.minimum) << expected.text;
        EXPECT_EQ (expected.slider.getMaximum(), expected.maximum) << expected.text;
        // getTextFromValue checks the formatting without going through the slider's text box.
        EXPECT_EQ (expected.slider.getTextFromValue (expected.slider.getValue()), expected.text);
        EXPECT_EQ (expected.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow) << expected.text;
        EXPECT_TRUE (expected.slider.isTextBoxEditable()) << expected.text;
    }
}

TEST_F (ControlsTest, TheSpeedBoxHoldsItsWidestTextsWithRoomOnBothSides)
{
    // Room left free on each side of the text, in pixels, inside the box's own border: the text
    // must not run from edge to edge.
    constexpr float margin = 4.0f;

    // The rows pair slider values with the texts the box must show; the negative percentages are
    // the widest.
    const std::pair<double, const char*> cases[] = {
        { -24.0, "-100.000%" },
        { 24.0, "400.000%" },
        { -18.0, "-50.000%" },
        { 0.0, "100.000%" },
    };

    for (auto [value, shown] : cases)
    {
        moveSlider (speedSlider(), value);

        // The text box is taken as the last Label among the slider's children.
        juce::Label* box = nullptr;
        for (auto* child : speedSlider().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;

        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), shown);

        // The label's border is subtracted first, so the 4 px margin on each side is measured
        // inside it. "400.000%" must fit in its string width plus 8 px.
        const auto area = box->getBorderSize().subtractedFrom (box->getLocalBounds());
        EXPECT_LE (box->getFont().getStringWidthFloat (shown) + 2.0f * margin, (float) area.getWidth())
            << shown << " in a box " << box->getWidth() << " wide";
    }
}

TEST_F (ControlsTest, ThePressedPauseButtonBlinksAndKeepsItsLastColourWhenReleased)
{
    loadShortTone();
    // The test calls the blink itself; the window's own timer would add blinks whenever a click
    // takes longer than its period (as under a sanitizer).
    content->getTransport().stopTimer();
    const auto colour = [this] { return pauseButton().findColour (juce::TextButton::buttonOnColourId); };
    // These are the colours expected after an odd and an even number of blinks while the button is
    // pressed.
    const juce::Colour odd { 0xffb8860b }, even { 0xffdaa520 };

    // Before the press, a blink must leave the colour at odd.
    content->getTransport().blink();
    EXPECT_EQ (colour(), odd) << "a released button does not blink";

    click (pauseButton());
    ASSERT_TRUE (pauseButton().getToggleState());
    EXPECT_TRUE (content->getPlayer().isPaused());

    // While pressed, each blink alternates the colour, starting from odd.
    for (auto expected : { odd, even, odd, even })
    {
        content->getTransport().blink();
        EXPECT_EQ (colour(), expected);
    }

    click (pauseButton());
    EXPECT_FALSE (content->getPlayer().isPaused());
    // After release, two more blinks leave the colour at even, the last colour reached while
    // pressed, so released blinks change nothing.
    content->getTransport().blink();
    content->getTransport().blink();
    EXPECT_EQ (colour(), even);
}

TEST_F (ControlsTest, PressingSettingsTwiceLeavesExactlyOneWindow)
{
    click (settingsButton());
    click (settingsButton());

    EXPECT_EQ (content->getNumOpenSettingsWindows(), 1);
    EXPECT_EQ (countSettingsWindowsOnDesktop(), 1);

    // No message loop runs after this call, so the windows must leave the desktop at once.
    content->closeSettingsWindows();
    EXPECT_EQ (content->getNumOpenSettingsWindows(), 0);
    EXPECT_EQ (countSettingsWindowsOnDesktop(), 0);
}

TEST_F (ControlsTest, StartingPlaybackClosesTheSettingsWindowAndLocksItUntilPlaybackStops)
{
    loadShortTone();
    // With the silent device, play starts the transport instead of reporting that there is no
    // device.
    openSilentDevice();
    click (settingsButton());
    ASSERT_EQ (countSettingsWindowsOnDesktop(), 1);

    click (playButton());
    // The button only reads "stop" once playback has started, so the test waits up to a second for
    // it.
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }, 1000));
    EXPECT_EQ (countSettingsWindowsOnDesktop(), 0);
    EXPECT_FALSE (settingsButton().isEnabled());

    click (settingsButton());
    EXPECT_EQ (countSettingsWindowsOnDesktop(), 0) << "a disabled button opens nothing";

    // Playback is stopped directly, and the settings button comes back enabled only after the
    // message loop has run.
    content->getTransport().stopPlayback();
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return settingsButton().isEnabled(); }, 1000));
    EXPECT_EQ (playButton().getButtonText(), "play");
    EXPECT_FALSE (playButton().getToggleState());
}

TEST_F (ControlsTest, PlayWithoutAnOutputDeviceSaysSoAndDoesNotPretendToPlay)
{
    loadShortTone();
    // This test relies on the machine having no output device; with one, play would start instead
    // of raising the alert.
    ASSERT_EQ (content->deviceManager.getCurrentAudioDevice(), nullptr) << "no sound card and no JACK server here";

    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([] { return showingAlert() != nullptr; }));

    auto* alert = showingAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "No audio output device");
    EXPECT_TRUE (alert->getDescription().contains ("JACK") && alert->getDescription().contains ("settings"))
        << "it says what to do: " << alert->getDescription();
    EXPECT_EQ (playButton().getButtonText(), "play");
    EXPECT_FALSE (playButton().getToggleState());
    EXPECT_FALSE (content->getPlayer().isRunning());
    // The alert is pressed away before TearDown destroys the content.
    dismissAlerts();
}
