/*
 * Keeps one open MidiInput per device identifier. timerCallback runs once in the constructor and
 * then every pollIntervalMs; it closes inputs whose device has left the list and opens any listed
 * device not yet in the map. Incoming messages are cut to at most three bytes and passed to the
 * router.
 */
#include "AlsaMidiInputs.h"

AlsaMidiInputs::AlsaMidiInputs (MidiRouter& routerToUse)
    : router (routerToUse)
{
    // Called directly so that devices open at once, not only after the first interval.
    timerCallback();
    startTimer (pollIntervalMs);
}

AlsaMidiInputs::~AlsaMidiInputs()
{
    // The timer stops first, so no poll changes the map while its inputs are being stopped.
    stopTimer();

    for (auto& [identifier, input] : inputs)
        input->stop();
}

void AlsaMidiInputs::timerCallback()
{
    const auto available = juce::MidiInput::getAvailableDevices();

    for (auto it = inputs.begin(); it != inputs.end();)
    {
        const auto stillThere = std::any_of (available.begin(), available.end(),
                                             [&] (const juce::MidiDeviceInfo& d) { return d.identifier == it->first; });

        if (stillThere)
        {
            ++it;
            continue;
        }

        it->second->stop();
        it = inputs.erase (it);
    }

    for (const auto& device : available)
    {
        // A device that fails to open stays out of the map and is tried again at the next poll.
        if (inputs.count (device.identifier) != 0)
            continue;

        if (auto input = juce::MidiInput::openDevice (device.identifier, this))
        {
            input->start();
            inputs[device.identifier] = std::move (input);
        }
    }
}

juce::StringArray AlsaMidiInputs::getOpenDeviceNames() const
{
    juce::StringArray names;

    for (auto& [identifier, input] : inputs)
        names.add (input->getName());

    return names;
}

// The framework's MIDI thread, one for every device: complete messages, sysex already gathered.
void AlsaMidiInputs::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // Sysex and messages shorter than two bytes are dropped. A two-byte message gets 0 as its
    // third byte.
    if (message.getRawDataSize() < 2 || message.isSysEx())
        return;

    const auto* data = message.getRawData();
    router.handle ({ data[0], data[1], message.getRawDataSize() > 2 ? data[2] : (juce::uint8) 0 });
}
