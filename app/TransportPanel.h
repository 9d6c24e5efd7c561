#pragma once

#include "CommandPanel.h"
#include "PanelContext.h"
#include "Player.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The transport: open, play, pause (blinking while paused), loop, freeze and the audio settings
// button. It opens files (the
// dialog, a drop, the command line), says why one could not be loaded, and shows the player's
// transport on its buttons. Its buttons lie in the button row that the main layout gives it.
// Message thread.
class TransportPanel final : public CommandPanel, public juce::Timer, private Player::Listener
{
public:
    enum CommandIDs : juce::CommandID
    {
        openFileCommand = 0x200,
        playCommand,
        pauseCommand,
        stopCommand,
        loopCommand,
        freezeCommand,
    };

    // What the panel needs of the window around it: whether an output device runs, closing the
    // device windows (which cannot change the device under a running transport), and whether the
    // play key is to play only while held.
    struct Device
    {
        std::function<bool()> isOpen;
        std::function<void()> closeWindows;
        juce::CommandID settingsCommand;
        std::function<bool()> holdingToPlay;
    };

    TransportPanel (PanelContext context, Device device);
    ~TransportPanel() override;

    // Starts loading a file in the background; playback stops at once. A file that cannot be
    // loaded gets an alert and leaves the previous one in place.
    void openFile (const juce::File& file);
    bool canOpen (const juce::File& file) const;

    // The loop switch, as a session stores and restores it.
    bool isLooping() const { return loopButton.getToggleState(); }
    void showLooping (bool shouldLoop);

    // Places the buttons in the row's area, in their fixed order, wrapping when it is narrow.
    void layOutRow (juce::Rectangle<int> row);
    void stopPlayback();

    // The pause button's blink; the timer calls it every blinkPeriodMs.
    void blink();
    void timerCallback() override { blink(); }
    static constexpr int blinkPeriodMs = 300;

    bool perform (const InvocationInfo& info) override;

private:
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    void transportChanged() override;
    void loadFinished (const juce::File& file, const juce::Result& result) override;
    void loadNoticed (const juce::File&, const juce::String& line) override { context.showNotice (line); }

    void play();
    void playOrFinish();
    void holdPlay (bool isDown);
    void togglePause();
    void setPaused (bool shouldPause);
    void setLooping (bool shouldLoop);
    void setFreeze (bool shouldFreeze);
    void openFileFromChooser();
    void showLoadError (const juce::File& file, const juce::String& reason);
    void showNoOutputDevice();

    PanelContext context;
    Player& player;
    Device device;
    int blinkCount = 0;

    juce::TextButton openButton { "open" };
    juce::TextButton playButton { "play" };
    juce::TextButton pauseButton { "||" };
    juce::TextButton settingsButton { "settings" };
    juce::TextButton loopButton { "loop" };
    juce::TextButton freezeButton { "freeze" };
    juce::FlexBox row;
    std::unique_ptr<juce::FileChooser> openChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportPanel)
};
