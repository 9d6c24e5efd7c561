#pragma once

#include "MidiRouter.h"

#include <juce_core/juce_core.h>

#include <jack/jack.h>

// A JACK client of Velmar's own with one MIDI input port, for machines where MIDI runs through
// JACK (the framework's JACK device carries no MIDI). Its process callback, on JACK's thread,
// reads each cycle's events through the router, so a bound control acts in the cycle it arrives
// or the next. It never starts a server: without one running, open fails and nothing listens.
// open and close: message thread.
class JackMidiInput
{
public:
    static constexpr const char* clientName = "Velmar MIDI";
    static constexpr const char* portName = "midi_in";

    explicit JackMidiInput (MidiRouter& router);
    ~JackMidiInput();

    juce::Result open();
    void close();
    bool isOpen() const noexcept { return client != nullptr; }

    // "Velmar MIDI:midi_in", or as the server renamed the client.
    juce::String getFullPortName() const;

private:
    static int process (jack_nframes_t frames, void* self);

    MidiRouter& router;
    MidiStreamReader reader; // JACK's thread
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;

    JUCE_DECLARE_NON_COPYABLE (JackMidiInput)
};
