#pragma once

#include "AlsaMidiInputs.h"
#include "CommandKeys.h"
#include "CommandEntry.h"
#include "JackMidiInput.h"
#include "MidiBindings.h"
#include "MidiRouter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class KeysWindow;

// The user's own keys and MIDI: the changes to the default keys, the MIDI bindings and "hold to
// play", read from the settings at start and stored there (only what differs from the defaults),
// the "keys and MIDI" window that edits them, MIDI learn, and the MIDI inputs: every ALSA device,
// and a JACK MIDI port of Velmar's own while the audio runs through JACK. What a MIDI message does
// is in the targets the panels hand over; other commands reach the message thread through the
// routers' queues, which this polls. Message thread, except what the routers do on MIDI threads.
class KeysAndMidi final : public juce::ApplicationCommandTarget, private juce::Timer, private juce::ChangeListener
{
public:
    enum CommandIDs : juce::CommandID
    {
        keysWindowCommand = 0x800,
        holdToPlayCommand,
    };

    static constexpr const char* fileName = "VelmarKeys.xml";
    static constexpr int pollIntervalMs = 10;
    // Events of the message thread's commands handled per poll, so that a flood never holds the
    // window for long; the rest wait for the next poll, and what overflows the queue is dropped.
    static constexpr int eventsPerPoll = 32;

    KeysAndMidi (juce::ApplicationCommandManager& commands, CommandKeys& keys, juce::AudioDeviceManager& device,
                 juce::File settingsFolder, std::vector<MidiRouter::Target> targets,
                 std::function<void (int commandID, float proportion)> showMove);
    ~KeysAndMidi() override;

    // Reads the stored keys and MIDI; what cannot be used is skipped with one line on stderr.
    void load();
    void store() const;

    void showWindow();
    KeysWindow* getWindow() noexcept { return window.get(); }

    // MIDI learn: the next note-on or controller binds to `commandID`; `done` is told what was
    // bound, or why not.
    void learn (int commandID, std::function<void (const juce::String& outcome)> done);
    void cancelLearning();
    bool isLearning() const noexcept { return learning.load(); }

    void setHoldToPlay (bool shouldHold);
    bool isHoldingToPlay() const noexcept { return keys.isHoldingToPlay(); }

    MidiBindings& getBindings() noexcept { return bindings; }
    const JackMidiInput& getJackInput() const noexcept { return jackInput; }
    const MidiRouter& getJackRouter() const noexcept { return jackRouter; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commands; }

    // Every command a MIDI message may drive, continuous ones included.
    juce::Array<juce::CommandID> getMidiCommands() const;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void followDevice();
    void handleEvent (const MidiRouter::Event& event);
    void invokeFromMidi (int commandID, bool pressed);

    juce::ApplicationCommandManager& commands;
    CommandKeys& keys;
    juce::AudioDeviceManager& device;
    juce::File file;
    std::function<void (int, float)> showMove;

    MidiBindings bindings;
    std::atomic<bool> learning { false };
    int learningCommand = 0;
    std::function<void (const juce::String&)> learnt;

    MidiRouter jackRouter, alsaRouter;
    JackMidiInput jackInput { jackRouter };
    std::unique_ptr<AlsaMidiInputs> alsaInputs;
    std::unique_ptr<KeysWindow> window;

    JUCE_DECLARE_NON_COPYABLE (KeysAndMidi)
};
