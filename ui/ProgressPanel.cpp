/*
 * Lays out the caption, bar and cancel button and polls the progress source on a timer while the
 * panel is visible. The bar draws from the progress member, which only timerCallback writes.
 */
#include "ProgressPanel.h"

ProgressPanel::ProgressPanel (std::function<double()> source, std::function<void()> onCancel)
    : progressSource (std::move (source))
{
    caption.setJustificationType (juce::Justification::centredLeft);
    // The cancel action goes straight to the button, so the panel keeps no copy of it.
    cancelButton.onClick = std::move (onCancel);

    for (auto* child : std::initializer_list<juce::Component*> { &caption, &bar, &cancelButton })
        addAndMakeVisible (child);

    // The panel sizes itself, so a window that shows it with resize-to-fit gets 360 by 96.
    setSize (preferredWidth, preferredHeight);
}

ProgressPanel::~ProgressPanel()
{
    // Stopping here keeps a late tick from calling progressSource while the members are being
    // destroyed.
    stopTimer();
}

void ProgressPanel::setCaption (const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
}

void ProgressPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (findColour (juce::ProgressBar::foregroundColourId).withAlpha (0.6f));
    g.drawRect (getLocalBounds());
}

void ProgressPanel::resized()
{
    // Top row is the caption; below it the 80-pixel cancel button on the right and the bar filling
    // the rest, both 24 high.
    auto area = getLocalBounds().reduced (10);
    caption.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    cancelButton.setBounds (area.removeFromRight (80).withSizeKeepingCentre (80, 24));
    area.removeFromRight (10);
    bar.setBounds (area.withSizeKeepingCentre (area.getWidth(), 24));
}

void ProgressPanel::visibilityChanged()
{
    if (isVisible())
    {
        // Polls once at once so a newly shown panel does not show a stale value for the first 50
        // ms.
        timerCallback();
        startTimer (refreshIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

// Clamps to 0 to 1, so a source returning 1.2 shows a full bar. Without a source, progress keeps
// its last value.
void ProgressPanel::timerCallback()
{
    // The bar repaints itself when the value it watches changes.
    if (progressSource)
        progress = juce::jlimit (0.0, 1.0, progressSource());
}
