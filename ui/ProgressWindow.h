#pragma once

#include "ProgressPanel.h"

// A small window in front of its owner that shows the progress of long work and offers to
// cancel it. It is modal, so the rest of the program takes no input while the work runs, but it
// never blocks the message loop: the owner's windows keep repainting. Closing it from its title
// bar cancels too. Message thread only.
class ProgressWindow final : public juce::DocumentWindow
{
public:
    ProgressWindow (const juce::String& title, const juce::String& caption, juce::Component& owner,
                    std::function<double()> progressSource, std::function<void()> onCancel);
    ~ProgressWindow() override;

    void closeButtonPressed() override;

    ProgressPanel& getPanel() noexcept { return panel; }

private:
    std::function<void()> onCancel;
    ProgressPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindow)
};
