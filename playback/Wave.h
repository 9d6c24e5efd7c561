#pragma once

#include "Velmar.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

// A decoded file held in memory: one array of samples per channel. While a file loads it grows
// chunk by chunk; its arrays are mapped from the system and grow by remapping their pages rather
// than copying them, so a load never needs room for two copies of the wave. Large arrays ask for
// huge pages, so that a wave of an hour faults in its memory a few thousand times instead of
// hundreds of thousands; nothing is zero-filled that is then overwritten. Once installed in the
// adapter it is only read.
//
// A wave may also hold only a part of the file's wave: a render's range, or the window of it that
// a render streams through (which drops what it has read from its front). Its samples then begin
// at getFirstSample() of a wave getFullLength() long.
//
// Threads: built on the loading thread, then handed over (moved) whole; reading needs no lock.
class Wave
{
public:
    // As many channels as the engines play.
    static constexpr int maxChannels = VelmarLimits::maxChannels;

    // The full length of a wave whose end is not known until it is read (a stream whose length
    // the file only estimates): beyond any real file.
    static constexpr juce::int64 unknownLength = (juce::int64) 1 << 60;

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

    // Where the samples held lie in the file's wave, and its length: 0 and getNumSamples() for a
    // whole wave.
    juce::int64 getFirstSample() const noexcept { return firstSample; }
    juce::int64 getFullLength() const noexcept { return fullLength.value_or (firstSample + numSamples); }

    // Makes this the part of a wave `length` long whose samples begin at `first`.
    void placeInWave (juce::int64 first, juce::int64 length) noexcept;

    // Drops the first `count` samples held (a stream's window that has been read past).
    void discardFront (int count) noexcept;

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
    juce::int64 firstSample = 0;
    std::optional<juce::int64> fullLength;
    std::array<float*, maxChannels> channels {};
    juce::AudioBuffer<float> view;

    JUCE_DECLARE_NON_COPYABLE (Wave)
};
