/*
 * Opens a JACK client with one MIDI input port and passes each cycle's events to the router. open
 * registers the port, installs the static process callback with this object as its argument, then
 * activates the client. Between open and close, process runs on JACK's thread and sends every
 * event's bytes through one reader, so running status carries over from one event and cycle to the
 * next. The destructor calls close, so the callback has stopped before the object goes.
 */
#include "JackMidiInput.h"

#include <jack/midiport.h>

JackMidiInput::JackMidiInput (MidiRouter& routerToUse)
    : router (routerToUse)
{
}

JackMidiInput::~JackMidiInput()
{
    close();
}

juce::Result JackMidiInput::open()
{
    // A second open while already open succeeds and leaves the existing client alone.
    if (client != nullptr)
        return juce::Result::ok();

    jack_status_t status {};
    client = jack_client_open (clientName, JackNoStartServer, &status);

    if (client == nullptr)
        return juce::Result::fail ("no JACK server runs");

    port = jack_port_register (client, portName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

    // A failure after the client exists closes it, so a failed open leaves client and port null
    // and isOpen false.
    if (port == nullptr || jack_set_process_callback (client, process, this) != 0 || jack_activate (client) != 0)
    {
        close();
        return juce::Result::fail ("the JACK MIDI port could not be opened");
    }

    return juce::Result::ok();
}

void JackMidiInput::close()
{
    if (client == nullptr)
        return;

    // jack_client_close waits for the process callback to return and stops it for good.
    jack_client_close (client);
    client = nullptr;
    port = nullptr;
}

juce::String JackMidiInput::getFullPortName() const
{
    return port != nullptr ? juce::String (jack_port_name (port)) : juce::String();
}

// JACK's process thread: reads what arrived in this cycle. Real-time safe.
int JackMidiInput::process (jack_nframes_t frames, void* arg)
{
    auto& self = *static_cast<JackMidiInput*> (arg);
    auto* buffer = jack_port_get_buffer (self.port, frames);
    const auto count = jack_midi_get_event_count (buffer);

    for (jack_nframes_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;

        if (jack_midi_event_get (&event, buffer, i) == 0)
            self.reader.read (event.buffer, event.size,
                              [&] (const MidiStreamReader::Message& message) { self.router.handle (message); });
    }

    return 0;
}
