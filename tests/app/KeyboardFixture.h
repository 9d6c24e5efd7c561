#pragma once

#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

// Xlib names a macro KeyPress, so the framework's class needs a name that comes before it.
using FrameworkKeyPress = juce::KeyPress;

#include <X11/Xlib.h>
#include <X11/keysym.h>

// Keys pressed through the X server: the content is put on the desktop and the server delivers
// key press and release events to its window, which the framework handles as it handles a
// keyboard's. The events are addressed to the window rather than sent to whichever window has
// the focus, so tests running side by side on one display cannot take each other's keys.
class KeyboardFixture : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "these tests need an X display (run them under xvfb-run)";

        content->addToDesktop (0);
        content->setVisible (true);
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return content->isShowing() && content->getPeer() != nullptr; }));
        content->addKeyListener (&seen);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        MessageLoop::drain();

        if (content != nullptr)
            content->removeKeyListener (&seen);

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
    void pressKey (KeySym key, const std::vector<KeySym>& modifiers = {})
    {
        holdKey (key, modifiers);
        releaseKey (key, modifiers);

        // Whatever the key opened (the open dialog, the settings window) goes before the next key.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        content->closeSettingsWindows();
        MessageLoop::drain();
    }

    // The two halves of a press, for keys that act while held.
    void holdKey (KeySym key, const std::vector<KeySym>& modifiers = {})
    {
        // A modifier changes no key state that the window reports; the X server keeps the order.
        for (auto modifier : modifiers)
            postKey (modifier, true);

        sendKey (key, true);
    }

    void releaseKey (KeySym key, const std::vector<KeySym>& modifiers = {})
    {
        sendKey (key, false);

        for (auto modifier : modifiers)
            postKey (modifier, false);

        MessageLoop::drain();
    }

    // Sends one key event and waits until the window has handled it: the listener below sees
    // every change of a key's state before the window acts on it, in the same dispatch. A dialog
    // or window that the key opened has the focus, and the keys that follow go there.
    void sendKey (KeySym key, bool down)
    {
        const auto before = seen.changes.load();
        postKey (key, down);
        EXPECT_TRUE (MessageLoop::waitUntil (
            [&]
            {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            const auto elsewhere = focused != nullptr && focused != content.get() && ! content->isParentOf (focused);
            return seen.changes.load() > before || juce::Component::getCurrentlyModalComponent() != nullptr || elsewhere;
            },
            10000))
            << "the window never saw the key";
    }

    void postKey (KeySym key, bool down)
    {
        const auto window = targetWindow != 0 ? targetWindow
                                              : (Window) (juce::pointer_sized_uint) content->getWindowHandle();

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

        // The modifiers held, as a keyboard's events carry them: Shift+[ is read as '{'.
        const auto mask = maskOf (key);

        if (mask != 0)
            heldModifiers = down ? (heldModifiers | mask) : (heldModifiers & ~mask);
        else
            event.state = heldModifiers;

        XSendEvent (display, window, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*> (&event));
        XSync (display, False);
    }

    // Counts the key state changes that reach the content, and uses none of them.
    struct KeysSeen final : public juce::KeyListener
    {
        bool keyPressed (const FrameworkKeyPress&, juce::Component*) override { return false; }
        bool keyStateChanged (bool, juce::Component*) override
        {
            ++changes;
            return false;
        }

        std::atomic<int> changes { 0 };
    };

    static unsigned int maskOf (KeySym key)
    {
        switch (key)
        {
            case XK_Shift_L: return ShiftMask;
            case XK_Control_L: return ControlMask;
            case XK_Alt_L: return Mod1Mask;
            default: return 0;
        }
    }

    Display* display = nullptr;
    Time eventTime = CurrentTime;
    unsigned int heldModifiers = 0;
    Window targetWindow = 0; // another window of the program's to press keys in; 0: the content's
    KeysSeen seen;
};
