/*
 * Sends queued MIDI bytes out of one JACK output port. send appends events under a spin lock; the
 * process callback only tries that lock, writes as many queued events as fit at offset 0 of the
 * cycle and removes them. The cycle that empties the queue stores its frame time in lastSent,
 * which send resets to 0.
 */
#include "JackMidiSender.h"

#include <jack/jack.h>
#include <jack/midiport.h>

JackMidiSender::JackMidiSender (const juce::String& serverName)
{
    jack_status_t status {};
    client = jack_client_open ("velmar-midi-sender", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               serverName.toRawUTF8());

    if (client == nullptr)
        return;

    port = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, this);
    jack_activate (client);
}

JackMidiSender::~JackMidiSender()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackMidiSender::connectTo (const juce::String& destinationPort)
{
    // Fails when the client did not open.
    return client != nullptr && jack_connect (client, jack_port_name (port), destinationPort.toRawUTF8()) == 0;
}

void JackMidiSender::send (const std::vector<std::vector<juce::uint8>>& events)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Reset so getLastSentFrameTime reads 0 until this batch has gone out.
    lastSent = 0;
    pending.insert (pending.end(), events.begin(), events.end());
}

bool JackMidiSender::hasSentEverything() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return pending.empty();
}

int JackMidiSender::process (unsigned int numFrames, void* arg)
{
    auto& self = *static_cast<JackMidiSender*> (arg);
    auto* buffer = jack_port_get_buffer (self.port, numFrames);
    // Cleared every cycle, before the lock is tried, so a cycle that sends nothing outputs an
    // empty buffer.
    jack_midi_clear_buffer (buffer);

    // If the test's thread holds the lock, this cycle sends nothing and the queue waits for the
    // next.
    const juce::SpinLock::ScopedTryLockType sl (self.lock);

    if (! sl.isLocked() || self.pending.empty())
        return 0;

    size_t sent = 0;

    // Stops at the first event that does not fit; the rest stay queued in order.
    for (; sent < self.pending.size(); ++sent)
        if (jack_midi_event_write (buffer, 0, self.pending[sent].data(), self.pending[sent].size()) != 0)
            break;

    self.pending.erase (self.pending.begin(), self.pending.begin() + (long) sent);

    // Stored only by the cycle that empties the queue.
    if (self.pending.empty())
        self.lastSent.store (jack_last_frame_time (self.client), std::memory_order_release);

    return 0;
}
