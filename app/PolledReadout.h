#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A line of text beside a control that reads what it shows from the model on a timer, so that it
// follows the model whoever changes it (a key, MIDI, the trainer). Subclasses say what the line
// is now. Message thread.
class PolledReadout : public juce::Label, private juce::Timer
{
public:
    PolledReadout();
    ~PolledReadout() override;

    // Reads the model now, as the timer does.
    void refresh();

    static constexpr int refreshIntervalMs = 100;

protected:
    // The line as it is now.
    virtual juce::String currentText() const = 0;

private:
    void timerCallback() override { refresh(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolledReadout)
};
