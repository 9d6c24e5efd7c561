#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// A JACK client of the test's own that records what another client sends to the server:
// its input ports are connected to the given output ports, and every block the server runs
// is appended to a buffer allocated up front. Reading is safe at any time from the test's
// thread: frames below getNumFramesRecorded() are never written again.
class JackCapture
{
public:
    JackCapture (const juce::String& serverName, int numChannels, double maxSeconds);
    ~JackCapture();

    // Connects output port i of the matching ports (e.g. "Velmar:out_") to input i.
    bool connectFrom (const juce::String& sourcePortPrefix);

    bool isOpen() const noexcept { return client != nullptr; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumFramesRecorded() const noexcept { return recorded.load (std::memory_order_acquire); }

    // The server's frame time of the first frame recorded, to place another client's events in
    // the recording; valid once a frame is recorded.
    juce::uint32 getFirstFrameTime() const noexcept { return firstFrameTime.load (std::memory_order_acquire); }

    // Frames [start, end) of one channel.
    std::vector<float> getChannel (int channel, int start, int end) const;

private:
    static int process (unsigned int numFrames, void* self);

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputs;
    std::vector<std::vector<float>> channels;
    std::atomic<int> recorded { 0 };
    std::atomic<juce::uint32> firstFrameTime { 0 };
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (JackCapture)
};
