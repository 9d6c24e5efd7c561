#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// A JACK client of the test's own with one MIDI output port, as a controller or a pedal plugged
// into JACK would be. Bytes queued by the test go out at the start of the next cycle, each queued
// buffer as one JACK MIDI event, and the server's frame time of that cycle is kept, so that the
// test can find the moment in a recording.
class JackMidiSender
{
public:
    explicit JackMidiSender (const juce::String& serverName);
    ~JackMidiSender();

    bool isOpen() const noexcept { return client != nullptr; }
    bool connectTo (const juce::String& destinationPort);

    // Queues events for the next cycle (as many as fit its buffer; the rest the cycle after).
    void send (const std::vector<std::vector<juce::uint8>>& events);

    // The frame time of the cycle that sent the last event queued, once it went; 0 before.
    juce::uint32 getLastSentFrameTime() const noexcept { return lastSent.load (std::memory_order_acquire); }
    bool hasSentEverything() const;

private:
    static int process (unsigned int numFrames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    juce::SpinLock lock; // between the test's thread and the process thread, which only tries it
    std::vector<std::vector<juce::uint8>> pending;
    std::atomic<juce::uint32> lastSent { 0 };

    JUCE_DECLARE_NON_COPYABLE (JackMidiSender)
};
