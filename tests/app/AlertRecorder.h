#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Message boxes are made by the default look and feel; installed as the default, this one
// remembers what it was asked to show.
struct AlertRecorder final : juce::LookAndFeel_V4
{
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType icon, int numButtons,
                                          juce::Component* associated) override
    {
        titles.add (title);
        messages.add (message);
        buttons.add (button1);
        return LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, numButtons,
                                                  associated);
    }

    juce::StringArray titles, messages, buttons;
};
