#pragma once

#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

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
        pumpMessages (100);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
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
};
