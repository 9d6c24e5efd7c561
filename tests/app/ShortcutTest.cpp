#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>

// Keyboard shortcuts pressed for real: the content is put on the desktop and the X server
// is sent key presses through its test extension, exactly as a keyboard would.

namespace
{
struct ClickCounter final : juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override { ++clicks[b]; }
    int total() const
    {
        int sum = 0;
        for (auto& [button, count] : clicks)
            sum += count;
        return sum;
    }

    std::map<juce::Button*, int> clicks;
};
}

class ShortcutTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "these tests need an X display (run them under xvfb-run)";

        content->addToDesktop (0);
        content->setVisible (true);
        pumpMessages (100);

        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->addListener (&counter);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);

        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->removeListener (&counter);

        ContentFixture::TearDown();

        if (display != nullptr)
            XCloseDisplay (display);
    }

    void loadTone()
    {
        const auto file = ToneFiles::write (temp / "tone.wav", 1, 48000.0, { { 480.0, 0.25 } });
        ASSERT_TRUE (content->loadAudioFile (file.getFullPathName()));
    }

    // Presses and releases the key with the given modifier keys held, with the keyboard
    // focus on the content's window, and lets the message loop handle what follows.
    void pressKey (KeySym key, std::initializer_list<KeySym> modifiers = {})
    {
        XSetInputFocus (display, (Window) (juce::pointer_sized_uint) content->getWindowHandle(), RevertToParent, CurrentTime);
        XSync (display, False);
        pumpMessages (20);

        for (auto modifier : modifiers)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, modifier), True, CurrentTime);

        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), True, CurrentTime);
        XSync (display, False);
        pumpMessages (30);
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), False, CurrentTime);

        for (auto modifier : modifiers)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, modifier), False, CurrentTime);

        XSync (display, False);
        pumpMessages (60);

        // The open dialog and the settings window would take the focus from the next key.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        content->closeSettingsWindows();
        pumpMessages (20);
    }

    Display* display = nullptr;
    ClickCounter counter;
};

TEST_F (ShortcutTest, EachKeyClicksItsButtonOnce)
{
    loadTone();

    const std::pair<KeySym, juce::Button*> keys[] = {
        { XK_o, &openButton() },     { XK_space, &playButton() }, { XK_p, &pauseButton() },
        { XK_a, &settingsButton() }, { XK_f, &freezeButton() },   { XK_n, &naturaliseButton() },
        { XK_s, &streamButton() },   { XK_r, &resetButton() },    { XK_l, &loopButton() },
    };

    for (auto [key, button] : keys)
    {
        counter.clicks.clear();
        pressKey (key);
        EXPECT_EQ (counter.clicks[button], 1) << XKeysymToString (key);
        EXPECT_EQ (counter.total(), 1) << XKeysymToString (key) << " clicked another button too";
    }
}

TEST_F (ShortcutTest, ToggleKeysFlipTheirButtonsAndReachTheAdapter)
{
    pressKey (XK_f);
    EXPECT_TRUE (freezeButton().getToggleState());
    EXPECT_TRUE (content->getAdapter().freeze.load());

    pressKey (XK_l);
    EXPECT_FALSE (loopButton().getToggleState());
    EXPECT_FALSE (content->getAdapter().loop.load());

    pressKey (XK_l);
    EXPECT_TRUE (content->getAdapter().loop.load());
}

TEST_F (ShortcutTest, KeysWithModifiersDoNothing)
{
    loadTone();

    const std::pair<KeySym, KeySym> chords[] = {
        { XK_o, XK_Shift_L }, { XK_l, XK_Control_L }, { XK_f, XK_Alt_L }, { XK_space, XK_Shift_L }, { XK_r, XK_Control_L },
    };

    for (auto [key, modifier] : chords)
        pressKey (key, { modifier });

    EXPECT_EQ (counter.total(), 0);
    EXPECT_TRUE (loopButton().getToggleState());
    EXPECT_EQ (content->getAdapter().state.load(), WaveToVelmar::stopped);
}

TEST_F (ShortcutTest, KeysOfButtonsThatNeedAFileDoNothingBeforeOneIsLoaded)
{
    for (auto key : { XK_space, XK_p, XK_s })
        pressKey (key);

    EXPECT_EQ (counter.total(), 0);
    EXPECT_FALSE (pauseButton().getToggleState());
    EXPECT_EQ (content->getAdapter().state.load(), WaveToVelmar::stopped);
}

TEST_F (ShortcutTest, TheAKeyOpensTheSettingsNotConfigurationA)
{
    click (bButton());
    counter.clicks.clear();

    XSetInputFocus (display, (Window) (juce::pointer_sized_uint) content->getWindowHandle(), RevertToParent, CurrentTime);
    XTestFakeKeyEvent (display, XKeysymToKeycode (display, XK_a), True, CurrentTime);
    XTestFakeKeyEvent (display, XKeysymToKeycode (display, XK_a), False, CurrentTime);
    XSync (display, False);

    EXPECT_TRUE (pumpUntil ([this] { return content->getNumOpenSettingsWindows() == 1; }, 1000));
    EXPECT_TRUE (bButton().getToggleState());
    EXPECT_EQ (counter.clicks[&aButton()], 0);
}
