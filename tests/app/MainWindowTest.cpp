#include <gtest/gtest.h>

#include "AlertRecorder.h"
#include "MainContentComponent.h"
#include "VelmarDemoApplication.h"
#include "helpers/MessageLoop.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

// The main window as the application opens it.

TEST (MainWindowTest, OpensCentredAt1000By512WithItsContentAndResizable)
{
    TempFolder temp;
    VelmarDemoApplication::MainWindow window ("Velmar", temp.get());
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));

    EXPECT_EQ (window.getName(), "Velmar");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getBackgroundColour(),
               juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 1000);
    EXPECT_EQ (content->getHeight(), 512);

    // Centred on the main display (to a pixel, for the integer halving of odd sizes).
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto centre = window.getScreenBounds().getCentre();
    EXPECT_NEAR (centre.x, userArea.getCentreX(), 1);
    EXPECT_NEAR (centre.y, userArea.getCentreY(), 1);

    // Resizable, with a corner resizer; under the native title bar the system's own window
    // frame does the resizing, so the peer must be marked resizable.
    EXPECT_TRUE (window.isResizable());
    bool hasCornerResizer = false;
    for (auto* child : window.getChildren())
        hasCornerResizer = hasCornerResizer || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr;
    EXPECT_TRUE (hasCornerResizer);
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_NE (window.getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsResizable, 0);

    // The window shrinks only as far as every control stays whole; the content follows.
    window.setBoundsConstrained (window.getBounds().withSize (10, 10));
    EXPECT_EQ (content->getWidth(), VelmarDemoApplication::MainWindow::minimumWidth);
    EXPECT_EQ (content->getHeight(), VelmarDemoApplication::MainWindow::minimumHeight);
}

//==============================================================================
// A file named on the command line, as the application hands it to its window.
namespace
{
struct FileToOpen
{
    const char* name;
    bool isAudio; // a tone file; otherwise a text file or no file
    bool exists;
    const char* reason; // words of the error box; nullptr: it loads
};

class MainWindowOpening : public ::testing::TestWithParam<FileToOpen>
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&alerts); }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        MessageLoop::drain();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    AlertRecorder alerts;
    TempFolder temp;
};

TEST_P (MainWindowOpening, LoadsTheFileOrSaysWhyAndStaysOpen)
{
    const auto& row = GetParam();
    const auto file = temp.get().getChildFile ("take.wav");

    if (row.isAudio)
        ToneFiles::write (file, 2, 44100.0, { { 441.0, 0.5 } });
    else if (row.exists)
        file.replaceWithText ("not sound");

    VelmarDemoApplication::MainWindow window ("Velmar", temp.get().getChildFile ("settings"));
    // The content builds the progress window of its render with itself; only later boxes count.
    alerts.titles.clear();
    alerts.messages.clear();
    window.openFile (file);

    auto* content = dynamic_cast<MainContentComponent*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);

    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return ! content->getPlayer().isLoading(); }, 60000));

    // An error box comes a message later.
    if (row.reason != nullptr)
    {
        ASSERT_TRUE (MessageLoop::waitUntil ([&] { return ! alerts.titles.isEmpty(); }));
    }

    EXPECT_TRUE (window.isVisible());

    if (row.reason == nullptr)
    {
        // Half a second at 44.1 kHz, held at the file's rate while no device runs.
        EXPECT_EQ (content->getPlayer().getLength(), 22050);
        EXPECT_TRUE (alerts.titles.isEmpty()) << alerts.messages.joinIntoString ("; ");
        return;
    }

    EXPECT_EQ (content->getPlayer().getLength(), 0);
    ASSERT_EQ (alerts.titles, juce::StringArray ("Error loading file")) << "the user must be told, once";
    EXPECT_TRUE (alerts.messages[0].contains (file.getFullPathName())) << alerts.messages[0];
    EXPECT_TRUE (alerts.messages[0].contains (row.reason)) << alerts.messages[0];
}

INSTANTIATE_TEST_SUITE_P (Files, MainWindowOpening,
                          ::testing::Values (FileToOpen { "AudioFile", true, true, nullptr },
                                             FileToOpen { "MissingFile", false, false, "There is no such file" },
                                             FileToOpen { "TextFile", false, true, "Not an audio file" }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
