#include "MainContentComponent.h"

// The practice controls of the main window: "add loop" and "practice" in the strip left of the
// A/B buttons, the loops and markers drawn over the overview, the keys of loops and markers, the
// practice window, and the one-line notices about sessions.

void MainContentComponent::setUpPractice()
{
    addLoopButton.setTooltip ("Keep the play range as a named loop; keys 1 to 9 play the loops");
    practiceButton.setTooltip ("Loops, markers, the speed trainer and session files");
    addLoopButton.onClick = [this] { addLoop(); };
    practiceButton.onClick = [this] { showPractice(); };
    addLoopButton.setEnabled (false);

    addAndMakeVisible (addLoopButton);
    addAndMakeVisible (practiceButton);

    sessionOverlay.attachTo (waveform);
    sessionOverlay.setSource ([this] { return currentMarks(); });
}

void MainContentComponent::layOutPracticeButtons (juce::Rectangle<int> strip)
{
    strip = strip.reduced (6, 0);
    addLoopButton.setBounds (strip.removeFromTop (strip.getHeight() / 2).reduced (0, 2));
    practiceButton.setBounds (strip.reduced (0, 2));
}

void MainContentComponent::parentHierarchyChanged()
{
    // The keys listen where the buttons' shortcuts do: on the window the content lies in.
    sessionKeys.attachTo (getTopLevelComponent());
}

void MainContentComponent::showPractice()
{
    if (practiceWindow == nullptr)
    {
        practiceWindow = std::make_unique<PracticeWindow> (*this);
        practiceWindow->centreAroundComponent (this, practiceWindow->getWidth(), practiceWindow->getHeight());
    }

    practiceWindow->getPanel().refresh();
    practiceWindow->getPanel().showProgress (player.getTrainerProgress());
    practiceWindow->setVisible (true);
    practiceWindow->toFront (true);
}

void MainContentComponent::setRememberingSessions (bool shouldRemember)
{
    sessions.setRemembering (shouldRemember);
    sessionEdited();
}

void MainContentComponent::showNotice (const juce::String& line)
{
    if (line.isNotEmpty())
        sessionOverlay.showNotice (line);
}
