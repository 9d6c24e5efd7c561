/*
 * Records what other JACK clients send: it opens a client on a named server without starting one,
 * registers one input port per channel, allocates maxSeconds of samples per channel up front and
 * copies each block in the process callback until that space is full. The count `recorded` hands
 * data from JACK's process thread to the test's thread: the callback copies frames, then publishes
 * the new count with release, and readers load it with acquire, so getChannel copies only frames
 * already complete.
 */
#include "JackCapture.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>

JackCapture::JackCapture (const juce::String& serverName, int numChannels, double maxSeconds)
{
    jack_status_t status {};
    // JackNoStartServer makes the open fail rather than start a server; a null client leaves
    // isOpen false and no ports.
    client = jack_client_open ("velmar-capture", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               serverName.toRawUTF8());

    if (client == nullptr)
        return;

    sampleRate = (double) jack_get_sample_rate (client);
    // Allocated here so the process thread never allocates: 48000 Hz for 2 s gives 96000 frames
    // per channel.
    const auto capacity = (size_t) (maxSeconds * sampleRate);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto portName = "in_" + juce::String (c + 1);
        inputs.push_back (jack_port_register (client, portName.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        channels.emplace_back (capacity, 0.0f);
    }

    // The callback is set before activation, and the port and buffer vectors are not resized
    // afterwards.
    jack_set_process_callback (client, process, this);
    jack_activate (client);
}

JackCapture::~JackCapture()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackCapture::connectFrom (const juce::String& sourcePortPrefix)
{
    if (client == nullptr)
        return false;

    // jack_get_ports matches a regular expression; the "^" keeps only port names that begin with
    // the prefix.
    const auto pattern = "^" + sourcePortPrefix;
    const char** sources = jack_get_ports (client, pattern.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);

    if (sources == nullptr)
        return false;

    bool connected = true;

    // Pairs source i with input i until either runs out; EEXIST counts as connected, so a second
    // connect still returns true.
    for (size_t i = 0; i < inputs.size() && sources[i] != nullptr; ++i)
    {
        const auto result = jack_connect (client, sources[i], jack_port_name (inputs[i]));
        connected = connected && (result == 0 || result == EEXIST);
    }

    // No matching source port at all is a failure.
    connected = connected && sources[0] != nullptr;
    jack_free (sources);
    return connected;
}

std::vector<float> JackCapture::getChannel (int channel, int start, int end) const
{
    const auto& source = channels[(size_t) channel];
    // end is capped at the frames recorded and start kept within [0, end]: start 100, end 5000
    // with 3000 recorded gives 2900 frames.
    end = std::min (end, getNumFramesRecorded());
    start = std::clamp (start, 0, end);
    return { source.begin() + start, source.begin() + end };
}

// JACK's process thread: copies into memory allocated in the constructor; no locks.
int JackCapture::process (unsigned int numFrames, void* self)
{
    auto& capture = *static_cast<JackCapture*> (self);
    // Relaxed is enough here, since only this thread writes recorded.
    const auto start = capture.recorded.load (std::memory_order_relaxed);
    const auto capacity = (int) capture.channels.front().size();
    // Capped at the space left: capacity 1000, 900 recorded and a block of 256 copies 100; once
    // full, each block is dropped.
    const auto frames = std::min ((int) numFrames, capacity - start);

    if (frames <= 0)
        return 0;

    // Stored before recorded moves past 0, so a reader that sees a frame also sees this time.
    if (start == 0)
        capture.firstFrameTime.store (jack_last_frame_time (capture.client), std::memory_order_release);

    for (size_t c = 0; c < capture.inputs.size(); ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (capture.inputs[c], numFrames));
        std::copy (in, in + frames, capture.channels[c].begin() + start);
    }

    // Published only after every channel is copied, so frames below the count are complete.
    capture.recorded.store (start + frames, std::memory_order_release);
    return 0;
}
