#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <optional>

#include "Persistence.h"
#include "Player.h"
#include "PracticeWindow.h"
#include "ProgressWindow.h"
#include "RotSlider.h"
#include "SessionKeeper.h"
#include "SessionKeys.h"
#include "SessionOverlay.h"
#include "SnapSlider.h"
#include "TimeSlider.h"
#include "VelmarLookAndFeel.h"
#include "Waveform.h"

// The main window's content: every control and display, the dialogs and alerts, and the mapping
// from mouse to samples on the overview. The player it owns does the work (loading, playing,
// streaming, rendering); the content forwards the device's callbacks to it, tells it what the
// user did and shows what it reports.
//
// Threads: everything runs on the message thread except getNextAudioBlock, which the device calls
// on the audio thread and which only hands the block to the player and the play position to the
// overview's needle.
//
// Its operations are spread over files by job: construction, painting, routing and timer in
// MainContentComponent.cpp, layout in MainContentLayout.cpp, the A/B configurations in
// Configurations.cpp, the audio settings windows in SettingsWindows.cpp, the transport buttons
// and the player's reports in TransportControls.cpp, opening and dropping files in
// FileOpening.cpp, the overview mouse in OverviewMouse.cpp, the stream button in
// StreamButton.cpp and "save output" in SaveOutput.cpp. Practice sessions: the practice controls
// and window in PracticeControls.cpp, restoring and capturing a file's session in
// SessionRestore.cpp, named loops and markers in LoopsAndMarkers.cpp, the speed trainer in
// Training.cpp, export and import in SessionExchange.cpp.
class MainContentComponent final : public juce::AudioAppComponent,
                                   public juce::Button::Listener,
                                   public juce::Slider::Listener,
                                   public juce::FileDragAndDropTarget,
                                   public juce::Timer,
                                   private Player::Listener
{
public:
    // The folder holds the saved device state and dialog folders; tests give their own.
    explicit MainContentComponent (juce::File settingsFolder = Persistence::defaultFolder());
    ~MainContentComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    // Starts loading a file in the background (the overview shows its progress and a way to
    // cancel). Playback stops at once; a file that cannot be loaded gets an alert and leaves the
    // previous one in place.
    void openFile (const juce::File& file);

    void stopPlayback();
    void showAudioSettings();
    void closeSettingsWindows();

    // The actions behind the "stream output" and "save output" dialogs. Each returns false when
    // it did nothing: no wave loaded, the output already busy, or a file that cannot be created
    // (the user is told which one). A render runs on its own thread behind a progress window.
    bool startStream (const juce::File& file);
    bool renderToFile (const juce::File& file);

    // Practice sessions. The loops and markers of the file in memory: "add loop" keeps the play
    // range, keys 1 to 9 play loop 1 to 9 (a running transport starts again at the loop), M adds
    // a marker at the play position, and a press near a marker's tick lands on the marker.
    void addLoop();
    void playLoop (int index);
    void addMarker();
    void seekToMarker (int index);
    void editSession (const std::function<void (Session&)>& change);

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
    const SessionOverlay& getSessionOverlay() const noexcept { return sessionOverlay; }

    const Player& getPlayer() const noexcept { return player; }
    const WaveToVelmar& getAdapter() const noexcept { return player.getAdapter(); }
    const Waveform& getWaveform() const noexcept { return waveform; }
    int getNumOpenSettingsWindows() const;

private:
    struct Configuration
    {
        double pitch = 0.0;
        double formant = 0.0;
    };

    void addToButtonRow (juce::Component&);
    void setUpControls();
    void setUpShortcuts();
    void setUpTooltips();
    void addChildrenInOrder();

    void transportChanged() override;
    void loadStarted (const juce::File&) override;
    void loadFinished (const juce::File&, const juce::Result&) override;
    void loadNoticed (const juce::File&, const juce::String& line) override { showNotice (line); }
    void renderFinished (const juce::File&, const juce::Result&) override;
    void streamClosed (const juce::File&, juce::int64 lostSamples, const juce::Result& written) override;
    void trainerProgressed (const PassInterlude::Progress&) override;

    void parentHierarchyChanged() override;
    void setUpPractice();
    void layOutPracticeButtons (juce::Rectangle<int> strip);
    SoundSettings captureControls() const;
    void showControls (const SoundSettings& sound);
    void showRange();
    void restoreSession (const juce::File& file);
    void leaveSession();
    void sessionEdited();
    SessionOverlay::Marks currentMarks() const;
    juce::int64 snapToMarker (juce::int64 sample, int width) const;
    void showNotice (const juce::String& line);

    void handlePlayButton();
    void showNoOutputDevice();
    void openFileFromChooser();
    void showLoadedWave();
    void showLoadError (const juce::File& file, const juce::String& reason);

    enum class StreamState
    {
        waiting,
        recording
    };

    void streamButtonClicked();
    void saveOutputClicked();
    std::unique_ptr<juce::FileChooser> makeSaveChooser (const juce::String& patterns) const;
    void showStreamState (StreamState);
    void stopStream();
    void showStreamIdle();
    void showSaveError (const juce::String& reason);

    void handleOverviewPress (const juce::MouseEvent&, bool isDrag);

    void setUpConfigurations();
    void selectConfigurationFromButtons();
    void naturaliseClicked();
    void resetClicked();

    juce::TextButton openButton { "open" };
    juce::TextButton playButton { "play" };
    juce::TextButton pauseButton { "||" };
    juce::TextButton settingsButton { "settings" };
    juce::TextButton streamButton { "stream output" };
    juce::TextButton loopButton { "loop" };
    juce::TextButton naturaliseButton { "naturalise formants" };
    juce::TextButton freezeButton { "freeze" };
    juce::TextButton resetButton { "reset" };
    juce::TextButton aButton { "A" };
    juce::TextButton bButton { "B" };
    juce::TextButton saveOutputButton { "save output" };

    RotSlider mixSlider;
    SnapSlider pitchSlider;
    SnapSlider formantSlider;
    TimeSlider speedSlider;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    Player player;

    juce::Array<juce::Component::SafePointer<juce::Component>> settingsWindows;
    Persistence persistence;
    juce::PropertySet properties;
    std::unique_ptr<juce::FileChooser> openChooser, saveChooser;
    juce::String fileName;
    Waveform waveform;
    ProgressPanel loadProgress;
    std::unique_ptr<ProgressWindow> renderProgress;
    VelmarLookAndFeel appLookAndFeel;
    juce::Label pitchLabel, speedLabel, formantLabel;

    juce::FlexBox buttonRow;
    int pauseFlashCount = 0;
    std::array<Configuration, 2> configs;
    int selectedConfig = 0;

    juce::TextButton addLoopButton { "add loop" };
    juce::TextButton practiceButton { "practice" };
    SessionOverlay sessionOverlay;
    SessionKeeper sessions { persistence.getFolder(), properties, [this] { return captureControls(); },
                             [this] { sessionEdited(); }, [this] (const juce::String& notice) { showNotice (notice); } };
    SessionKeys sessionKeys { [this] (int index) { playLoop (index); }, [this] { addMarker(); } };
    std::unique_ptr<juce::FileChooser> sessionChooser;
    std::unique_ptr<PracticeWindow> practiceWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
