#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A caption, a progress bar with its percentage and a "cancel" button, for long work that runs
// on another thread: the panel asks progressSource for the fraction done every
// refreshIntervalMs while it is showing, so the work never has to call into the window.
// Message thread only.
class ProgressPanel final : public juce::Component, private juce::Timer
{
public:
    ProgressPanel (std::function<double()> progressSource, std::function<void()> onCancel);
    ~ProgressPanel() override;

    void setCaption (const juce::String& text);
    juce::String getCaption() const { return caption.getText(); }
    double getShownProgress() const noexcept { return progress; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    static constexpr int refreshIntervalMs = 50;
    static constexpr int preferredWidth = 360, preferredHeight = 96;

private:
    void timerCallback() override;

    std::function<double()> progressSource;
    double progress = 0.0;
    juce::Label caption;
    juce::ProgressBar bar { progress };
    juce::TextButton cancelButton { "cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressPanel)
};
