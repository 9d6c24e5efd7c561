#include <gtest/gtest.h>

#include "MainContentComponent.h"
#include "VelmarDemoApplication.h"
#include "helpers/DesktopWindows.h"
#include "helpers/FindComponent.h"
#include "helpers/MessageLoop.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

#include <X11/Xlib.h>

// "save output" as a user sees it in the real main window: the progress window comes up in
// front of it, and meanwhile the main window says that it saves, not that it plays or records.

namespace
{
juce::TextButton& buttonWithTooltip (juce::Component& content, const juce::String& tooltip)
{
    if (auto* button = FindComponent::withTooltip<juce::TextButton> (content, tooltip))
        return *button;

    throw std::runtime_error (("no button with tooltip " + tooltip).toStdString());
}

// The X server's stacking order of the top-level windows, bottom first. Without a window manager
// (as under xvfb) a window's own handle is the root's child; with one, its frame is.
std::vector<Window> stackingOrder (Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> order;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        order.assign (children, children + count);

    if (children != nullptr)
        XFree (children);

    return order;
}

Window topLevelOf (Display* display, Window window)
{
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        if (parent == root)
            return window;

        window = parent;
    }
}

long stackPosition (Display* display, juce::Component& window)
{
    const auto handle = topLevelOf (display, (Window) (juce::pointer_sized_uint) window.getWindowHandle());
    const auto order = stackingOrder (display);
    const auto found = std::find (order.begin(), order.end(), handle);
    return found == order.end() ? -1 : (long) (found - order.begin());
}
} // namespace

TEST (SaveProgress, ComesUpInFrontOfTheMainWindowWhichSaysItSaves)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "this test needs an X display (run it under xvfb-run)";

    TempFolder temp;
    VelmarDemoApplication::MainWindow window ("Velmar", temp.get().getChildFile ("settings"));
    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);

    window.openFile (ToneFiles::write (temp.get().getChildFile ("tone.wav"), 2, 48000.0, { { 480.0, 2.0 } }));
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return ! content->getPlayer().isLoading(); }, 60000));
    ASSERT_TRUE (content->getPlayer().hasWave());

    ASSERT_TRUE (content->getOutput().renderToFile (temp.get().getChildFile ("saved.wav")));

    // No message has been handled since the render began, so its end cannot have been reported:
    // what shows now is what shows while it runs.
    auto* progress = findOnDesktop<ProgressWindow>();
    ASSERT_NE (progress, nullptr);
    EXPECT_EQ (progress->getName(), "Saving audio...");
    EXPECT_TRUE (progress->isVisible());
    EXPECT_TRUE (progress->isAlwaysOnTop());
    EXPECT_TRUE (progress->isCurrentlyModal());
    EXPECT_TRUE (window.getScreenBounds().contains (progress->getScreenBounds().getCentre()))
        << "centred over the main window";

    XSync (display, False);
    const auto mainPosition = stackPosition (display, window);
    const auto progressPosition = stackPosition (display, *progress);
    ASSERT_GE (mainPosition, 0);
    EXPECT_GT (progressPosition, mainPosition) << "the progress window lies above the main window";

    auto& play = buttonWithTooltip (*content, "Play toggle [SPACE]");
    auto& stream = buttonWithTooltip (*content, "Stream the real-time output as a WAV [S]");
    auto& save = buttonWithTooltip (*content,
                                    "Save the current output as a WAV, AIFF, FLAC or Ogg Vorbis file [Ctrl+S]");

    const auto checkNothingPlaysOrRecords = [&]
    {
        EXPECT_EQ (play.getButtonText(), "play");
        EXPECT_FALSE (play.getToggleState());
        EXPECT_EQ (stream.getButtonText(), "stream output");
    };

    checkNothingPlaysOrRecords();
    EXPECT_EQ (save.getButtonText(), "saving...");

    // While it runs, the player's reports (the render starts and stops the adapter) must not
    // turn the buttons into "stop" and "RECORDING".
    ASSERT_TRUE (MessageLoop::waitUntil (
        [&]
        {
        if (! content->getPlayer().isRendering())
            return true;

        checkNothingPlaysOrRecords();
        return false;
        },
        120000));

    checkNothingPlaysOrRecords();
    EXPECT_EQ (save.getButtonText(), "save output");
    EXPECT_EQ (findOnDesktop<ProgressWindow>(), nullptr);

    XCloseDisplay (display);
}
