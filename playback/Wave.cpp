#include "Wave.h"

#include <cstdlib>
#include <utility>

Wave::Wave (int channelCount)
    : numChannels (juce::jlimit (0, maxChannels, channelCount))
{
    refreshView();
}

Wave::~Wave()
{
    release();
}

Wave::Wave (Wave&& other) noexcept
{
    *this = std::move (other);
}

Wave& Wave::operator= (Wave&& other) noexcept
{
    if (this != &other)
    {
        release();
        numChannels = std::exchange (other.numChannels, 0);
        numSamples = std::exchange (other.numSamples, 0);
        capacity = std::exchange (other.capacity, 0);
        channels = std::exchange (other.channels, {});
        refreshView();
        other.refreshView();
    }

    return *this;
}

Wave Wave::fromBuffer (const juce::AudioBuffer<float>& buffer)
{
    Wave wave (buffer.getNumChannels());

    if (! wave.reserve (buffer.getNumSamples()))
        throw std::bad_alloc();

    for (int channel = 0; channel < wave.getNumChannels(); ++channel)
        std::copy_n (buffer.getReadPointer (channel), buffer.getNumSamples(), wave.endOfChannel (channel));

    wave.commit (buffer.getNumSamples());
    return wave;
}

bool Wave::reserve (int samples)
{
    if (samples <= capacity)
        return true;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* grown = static_cast<float*> (std::realloc (channels[(size_t) channel], (size_t) samples * sizeof (float)));

        if (grown == nullptr)
        {
            // Channels grown so far keep their larger arrays; the capacity stays what all of them hold.
            refreshView();
            return false;
        }

        channels[(size_t) channel] = grown;
    }

    capacity = samples;
    refreshView();
    return true;
}

void Wave::commit (int count) noexcept
{
    jassert (numSamples + count <= capacity);
    numSamples += count;
    refreshView();
}

void Wave::shrinkToFit()
{
    if (capacity == numSamples || numSamples == 0)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
        if (auto* shrunk = static_cast<float*> (
                std::realloc (channels[(size_t) channel], (size_t) numSamples * sizeof (float))))
            channels[(size_t) channel] = shrunk;

    capacity = numSamples;
    refreshView();
}

void Wave::release() noexcept
{
    for (auto*& channel : channels)
    {
        std::free (channel);
        channel = nullptr;
    }

    numSamples = capacity = 0;
}

void Wave::refreshView()
{
    // The framework's buffer only keeps the channel pointers; with at most eight channels they fit
    // in its own preallocated space, so this never allocates. Channels without memory yet are
    // not shown to it.
    view.setDataToReferTo (channels.data(), capacity > 0 ? numChannels : 0, numSamples);
}
