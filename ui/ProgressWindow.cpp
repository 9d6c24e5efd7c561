/*
 * Wraps a ProgressPanel in a native-titled, fixed-size, always-on-top window centred on its owner.
 * The constructor makes it modal, and the destructor ends the modal state and detaches the panel
 * before the base window is torn down.
 */
#include "ProgressWindow.h"

ProgressWindow::ProgressWindow (const juce::String& title, const juce::String& caption, juce::Component& owner,
                                std::function<double()> progressSource, std::function<void()> cancel)
    : DocumentWindow (title, owner.findColour (juce::ResizableWindow::backgroundColourId), DocumentWindow::closeButton),
      onCancel (cancel),
      panel (std::move (progressSource), std::move (cancel))
{
    // Borrows the owner's look, so the owner's look must outlive this window.
    setLookAndFeel (&owner.getLookAndFeel());
    panel.setCaption (caption);
    setUsingNativeTitleBar (true);
    // The panel is a member, so it is shown but not owned. Passing true sizes the window to the
    // panel's preferred size.
    setContentNonOwned (&panel, true);
    setResizable (false, false);
    setAlwaysOnTop (true);
    centreAroundComponent (&owner, getWidth(), getHeight());
    setVisible (true);
    toFront (true);
    // Taking keyboard focus here keeps key presses away from the owner while the work runs.
    enterModalState (true);
}

ProgressWindow::~ProgressWindow()
{
    exitModalState (0);
    clearContentComponent(); // the panel is a member and goes before the window's base
    // Drops the borrowed look so the window no longer refers to it once it is gone.
    setLookAndFeel (nullptr);
}

void ProgressWindow::closeButtonPressed()
{
    // The title-bar close runs the same cancel action as the panel's button, and the window stays
    // open until its holder deletes it.
    if (onCancel)
        onCancel();
}
