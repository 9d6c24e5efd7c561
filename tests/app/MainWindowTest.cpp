#include <gtest/gtest.h>

#include "VelmarDemoApplication.h"
#include "helpers/TempFolder.h"

// The main window as the application opens it.

TEST (MainWindowTest, OpensCentredAt1000By512WithItsContentAndResizable)
{
    TempFolder temp;
    VelmarDemoApplication::MainWindow window ("Velmar", temp.get());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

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

    // The window can be made as small as the user likes; the content follows.
    window.setSize (10, 10);
    EXPECT_EQ (content->getBounds(), window.getLocalBounds());
}
