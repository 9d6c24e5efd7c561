#pragma once

#include "NamedItemList.h"
#include "PassInterlude.h"
#include "TrainerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PracticeBar;

// The practice window's content: the "remember per file" setting, the file's named loops and
// markers (go to, rename, delete), the speed trainer, and export and import of the session. It
// shows what the main window's practice panel keeps and asks it to act. Message thread.
class PracticePanel final : public juce::Component
{
public:
    explicit PracticePanel (PracticeBar& practice);

    // Shows the session of the file in memory as it is now.
    void refresh();
    void showProgress (const PassInterlude::Progress& progress) { trainer.showProgress (progress); }

    NamedItemList& getLoopList() noexcept { return loops; }
    NamedItemList& getMarkerList() noexcept { return markers; }
    TrainerPanel& getTrainer() noexcept { return trainer; }
    juce::Button& getRememberSwitch() noexcept { return rememberToggle; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int preferredWidth = 720, preferredHeight = 560;

private:
    PracticeBar& content;

    juce::ToggleButton rememberToggle { "remember each file's loops, markers and settings" };
    juce::Label loopsHeading, markersHeading, trainerHeading;
    juce::TextButton addLoopButton { "add loop" }, addMarkerButton { "add marker" };
    juce::TextButton exportButton { "export session..." }, importButton { "import session..." };
    NamedItemList loops, markers;
    TrainerPanel trainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticePanel)
};

// The "Practice" window. Closing it only hides it; the main window's practice panel owns it, and
// it borrows that panel's look and feel, which outlives it.
class PracticeWindow final : public juce::DocumentWindow
{
public:
    explicit PracticeWindow (PracticeBar& practice);
    ~PracticeWindow() override;

    PracticePanel& getPanel() noexcept { return panel; }
    void closeButtonPressed() override;

private:
    PracticePanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeWindow)
};
