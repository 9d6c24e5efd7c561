#pragma once

#include "Velmar.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A decoded file held in memory: one array of samples per channel. While a file loads it grows
// chunk by chunk; large arrays grow with realloc, which remaps their pages rather than copying
// them, so a load never needs room for two copies of the wave. Once installed in the adapter it
// is only read.
//
// Threads: built on the loading thread, then handed over (moved) whole; reading needs no lock.
class Wave
{
public:
    // As many channels as the engines play.
    static constexpr int maxChannels = VelmarLimits::maxChannels;

    Wave() = default;
    explicit Wave (int numChannels);
    ~Wave();

    Wave (Wave&&) noexcept;
    Wave& operator= (Wave&&) noexcept;

    // A copy of a buffer's channels, for tests and tools that make their audio in memory.
    static Wave fromBuffer (const juce::AudioBuffer<float>& buffer);

    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return numSamples; }
    int getCapacity() const noexcept { return capacity; }

    // Makes room for at least this many samples per channel. False (the wave unchanged) when
    // the memory cannot be had.
    bool reserve (int samples);

    // Space for `count` more samples at the end of each channel (room must have been reserved);
    // commit() then counts them as part of the wave.
    float* endOfChannel (int channel) noexcept { return channels[(size_t) channel] + numSamples; }
    void commit (int count) noexcept;

    // Gives back the room reserved beyond the samples the wave holds.
    void shrinkToFit();

    // The samples as the framework's buffer, referring to this wave's memory: valid until the
    // wave changes size or is destroyed.
    const juce::AudioBuffer<float>& asBuffer() const noexcept { return view; }

private:
    void release() noexcept;
    void refreshView();

    int numChannels = 0;
    int numSamples = 0;
    int capacity = 0;
    std::array<float*, maxChannels> channels {};
    juce::AudioBuffer<float> view;

    JUCE_DECLARE_NON_COPYABLE (Wave)
};
