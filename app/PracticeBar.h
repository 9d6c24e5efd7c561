#pragma once

#include "CommandPanel.h"
#include "PanelContext.h"
#include "Player.h"
#include "PracticeWindow.h"
#include "SessionExchange.h"
#include "SessionKeeper.h"
#include "SessionOverlay.h"
#include "SongAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OverviewPanel;

// Practice: the file's session (its named loops and markers, the speed trainer's settings,
// remembered per file), "add loop" and "practice" in the main window, the practice window, going
// to loops and markers, the trainer, and export and import of the session. Loop and marker edits
// are steps of undo. The sound controls it stores and restores with a session belong to the other
// panels, which it reaches through the two functions it is given. The session also keeps the
// music's analysis and a grid set by hand, which the analysis takes instead of running again when
// the file is opened once more. Message thread.
class PracticeBar final : public CommandPanel, private Player::Listener, private SongAnalysis::Listener
{
public:
    enum CommandIDs : juce::CommandID
    {
        addLoopCommand = 0x700,
        addMarkerCommand,
        nextLoopCommand,
        previousLoopCommand,
        trainerCommand,
        practiceWindowCommand,
        exportSessionCommand,
        importSessionCommand,
        firstLoopCommand, // loops 1 to 9 follow in order
        lastLoopCommand = firstLoopCommand + 8,
    };

    struct SoundControls
    {
        std::function<SoundSettings()> capture;          // the controls as they are now
        std::function<void (const SoundSettings&)> show; // onto the controls and into the player
    };

    PracticeBar (PanelContext context, OverviewPanel& overview, juce::File settingsFolder, SoundControls controls);
    ~PracticeBar() override;

    // "add loop" keeps the play range, loops 1 to 9 play by key (a running transport starts again
    // at the loop), a marker goes at the play position, and a press near a marker's tick lands on
    // the marker.
    void addLoop();
    void playLoop (int index);
    void addMarker();
    void seekToMarker (int index);
    void editSession (const juce::String& what, const std::function<void (Session&)>& change);

    // The speed trainer runs on the play range with the session's trainer settings; switching it
    // on starts playback.
    void setTraining (bool shouldTrain);
    void setTrainerSettings (const TrainerSettings& settings);

    void setRememberingSessions (bool shouldRemember);

    // Export and import of the session as a .velmar file, with their dialogs. What went wrong, or
    // what an imported session lacked, is said in one line over the overview.
    bool exportSession (const juce::File& file);
    bool importSession (const juce::File& file);
    void exportSessionFromChooser();
    void importSessionFromChooser();

    void showPractice();
    PracticeWindow* getPracticeWindow() noexcept { return practiceWindow.get(); }
    const SessionKeeper& getSessions() const noexcept { return sessions; }

    // Stores the session now (the window is going).
    void storeSession() { sessions.store(); }

    void layOut (juce::Rectangle<int> strip);

    bool perform (const InvocationInfo& info) override;

private:
    // The settings with the song's tempo at the loop's start, when its beats are known.
    TrainerSettings withSongTempo (TrainerSettings settings) const;
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    // The part of a session that undo restores: loops and markers.
    struct Marks
    {
        std::vector<SessionLoop> loops;
        std::vector<SessionMarker> markers;
        bool operator== (const Marks& o) const { return loops == o.loops && markers == o.markers; }
        bool operator!= (const Marks& o) const { return ! operator== (o); }
    };

    void loadStarted (const juce::File& file) override;
    void loadFinished (const juce::File& file, const juce::Result& result) override;
    void trainerProgressed (const PassInterlude::Progress& progress) override;
    // The analysis, or the grid, of the file whose session is open changed: the session keeps it.
    void analysisChanged() override;

    void stepLoop (int direction);
    void setMarks (const Marks& marks);
    void sessionEdited();
    SessionOverlay::Marks currentMarks() const;
    juce::int64 snapToMarker (juce::int64 sample, int width) const;
    std::optional<int> currentLoop() const;

    PanelContext context;
    Player& player;
    OverviewPanel& overview;
    SoundControls controls;

    juce::TextButton addLoopButton { "add loop" };
    juce::TextButton practiceButton { "practice" };
    SessionKeeper sessions;
    juce::File sessionFile; // the file whose session `sessions` holds
    SessionExchange exchange;
    std::unique_ptr<PracticeWindow> practiceWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PracticeBar)
};
