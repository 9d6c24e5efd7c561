/*
 * Sets up a label that ignores the mouse and polls currentText every 100 ms, replacing its text
 * only when the text has changed.
 */
#include "PolledReadout.h"

#include "Palette.h"

PolledReadout::PolledReadout()
{
    setColour (juce::Label::textColourId, Palette::heading);
    setJustificationType (juce::Justification::centredLeft);
    setInterceptsMouseClicks (false, false);
    startTimer (refreshIntervalMs);
}

PolledReadout::~PolledReadout()
{
    stopTimer();
}

void PolledReadout::refresh()
{
    const auto text = currentText();

    if (getText() != text)
        setText (text, juce::dontSendNotification);
}
