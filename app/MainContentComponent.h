#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "CommandKeys.h"
#include "ConfigurationPanel.h"
#include "EditHistory.h"
#include "GridPanel.h"
#include "KeysAndMidi.h"
#include "OutputPanel.h"
#include "OverviewPanel.h"
#include "Persistence.h"
#include "Player.h"
#include "PracticeBar.h"
#include "SongAnalysis.h"
#include "SpeedPanel.h"
#include "TransportPanel.h"
#include "VelmarLookAndFeel.h"

// The main window's content: it builds the player, the panels and the command manager, lays the
// panels out, and owns the audio device and its settings windows. The panels do the rest: each
// owns its controls, listens to the player, calls it, and carries out its own commands, which a
// button, a key, a menu or a MIDI message trigger alike. The content's own commands are the
// window's: the device settings, undo and redo, reset, quit.
//
// Threads: everything runs on the message thread except getNextAudioBlock, which the device calls
// on the audio thread and which only hands the block to the player.
class MainContentComponent final : public juce::AudioAppComponent,
                                   public juce::ApplicationCommandTarget,
                                   public juce::FileDragAndDropTarget
{
public:
    enum CommandIDs : juce::CommandID
    {
        audioSettingsCommand = 0x100,
        undoCommand,
        redoCommand,
        resetCommand,
        quitCommand,
    };

    // The folder holds the saved device state, dialog folders and sessions; tests give their own.
    explicit MainContentComponent (juce::File settingsFolder = Persistence::defaultFolder());
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return &transport; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // Starts loading a file in the background, as the open dialog does.
    void openFile (const juce::File& file) { transport.openFile (file); }

    void showAudioSettings();
    void closeSettingsWindows();
    int getNumOpenSettingsWindows() const;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commands; }
    CommandKeys& getCommandKeys() noexcept { return keys; }
    const Player& getPlayer() const noexcept { return player; }
    SongAnalysis& getMusic() noexcept { return music; }
    TransportPanel& getTransport() noexcept { return transport; }
    ConfigurationPanel& getConfigurations() noexcept { return configurations; }
    SpeedPanel& getSpeed() noexcept { return speed; }
    OverviewPanel& getOverview() noexcept { return overview; }
    GridPanel& getGrid() noexcept { return grid; }
    OutputPanel& getOutput() noexcept { return output; }
    PracticeBar& getPractice() noexcept { return practice; }
    KeysAndMidi& getKeysAndMidi() noexcept { return keysAndMidi; }
    EditHistory& getHistory() noexcept { return history; }

private:
    void parentHierarchyChanged() override;
    SoundSettings captureSound() const;
    void showSound (const SoundSettings& sound);
    // What every panel is given.
    PanelContext panelContext();
    // What each MIDI-driven command does on the thread that receives the message.
    std::vector<MidiRouter::Target> midiTargets();

    Player player;
    SongAnalysis music { player };
    Persistence persistence;
    juce::PropertySet properties;
    VelmarLookAndFeel appLookAndFeel;
    juce::ApplicationCommandManager commands;
    CommandKeys keys;
    EditHistory history;
    juce::Array<juce::Component::SafePointer<juce::Component>> settingsWindows;

    TransportPanel transport;
    ConfigurationPanel configurations;
    SpeedPanel speed;
    OverviewPanel overview;
    GridPanel grid;
    OutputPanel output;
    PracticeBar practice;
    KeysAndMidi keysAndMidi;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
