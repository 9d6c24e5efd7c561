#pragma once

#include "MidiRouter.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>

// Every MIDI input device the framework offers (through the ALSA sequencer on Linux), opened as it
// appears and closed as it goes. This framework version tells nobody of new devices, so the list
// is polled on the message thread. The framework calls back on its MIDI thread, which hands the
// messages to the router.
class AlsaMidiInputs final : private juce::Timer, private juce::MidiInputCallback
{
public:
    static constexpr int pollIntervalMs = 2000;

    explicit AlsaMidiInputs (MidiRouter& router);
    ~AlsaMidiInputs() override;

    juce::StringArray getOpenDeviceNames() const;

private:
    void timerCallback() override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    MidiRouter& router;
    std::map<juce::String, std::unique_ptr<juce::MidiInput>> inputs; // by identifier

    JUCE_DECLARE_NON_COPYABLE (AlsaMidiInputs)
};
