#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <map>

// Keyboard shortcuts pressed through the X server: the content is put on the desktop and the
// server delivers key press and release events to its window, which the framework handles as
// it handles a keyboard's. The events are addressed to the window rather than sent to
// whichever window has the focus, so tests running side by side on one display cannot take
// each other's keys.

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
        ASSERT_TRUE (loadFile (file));
    }

    // Presses and releases the key with the given modifier keys held, and lets the message
    // loop handle what follows.
    void pressKey (KeySym key, std::initializer_list<KeySym> modifiers = {})
    {
        for (auto modifier : modifiers)
            sendKey (modifier, true);

        sendKey (key, true);
        pumpMessages (30);
        sendKey (key, false);

        for (auto modifier : modifiers)
            sendKey (modifier, false);

        pumpMessages (60);

        // Whatever the key opened (the open dialog, the settings window) goes before the next key.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        content->closeSettingsWindows();
        pumpMessages (20);
    }

    void sendKey (KeySym key, bool down)
    {
        const auto window = (Window) (juce::pointer_sized_uint) content->getWindowHandle();

        XKeyEvent event {};
        event.type = down ? KeyPress : KeyRelease;
        event.display = display;
        event.window = window;
        event.root = DefaultRootWindow (display);
        event.subwindow = None;
        event.time = ++eventTime; // distinct times, so a release never reads as auto-repeat
        event.x = event.y = event.x_root = event.y_root = 1;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode (display, key);

        XSendEvent (display, window, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*> (&event));
        XSync (display, False);
    }

    Display* display = nullptr;
    Time eventTime = CurrentTime;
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

    sendKey (XK_a, true);
    sendKey (XK_a, false);

    EXPECT_TRUE (pumpUntil ([this] { return content->getNumOpenSettingsWindows() == 1; }, 1000));
    EXPECT_TRUE (bButton().getToggleState());
    EXPECT_EQ (counter.clicks[&aButton()], 0);
}
