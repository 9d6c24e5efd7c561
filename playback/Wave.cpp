#include "Wave.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace
{
// Arrays this large are laid on huge pages (where the system gives them, as it does on request
// by default): one fault maps 2 MB instead of 4 kB.
constexpr size_t hugePageBytes = size_t (2) << 20;

size_t mappedBytes (int samples)
{
    const auto bytes = (size_t) samples * sizeof (float);
    const auto page = (size_t) getpagesize();
    return (bytes + page - 1) / page * page;
}

void askForHugePages (void* start, size_t bytes)
{
    if (bytes >= hugePageBytes)
        madvise (start, bytes, MADV_HUGEPAGE);
}

// Fresh pages read as zeros and cost nothing until written, so a wave is never zero-filled. A large
// array starts on a huge page boundary, so that all of it can be laid on huge pages.
float* mapSamples (int samples)
{
    const auto bytes = mappedBytes (samples);
    const auto alignment = bytes >= hugePageBytes ? hugePageBytes : 0;
    auto* mapped = mmap (nullptr, bytes + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        return nullptr;

    auto* start = static_cast<char*> (mapped);

    if (alignment > 0)
    {
        const auto address = reinterpret_cast<uintptr_t> (mapped);
        const auto lead = (alignment - address % alignment) % alignment;

        if (lead > 0)
            munmap (mapped, lead);

        if (alignment - lead > 0)
            munmap (start + lead + bytes, alignment - lead);

        start += lead;
    }

    askForHugePages (start, bytes);
    return reinterpret_cast<float*> (start);
}

// Grows (or shrinks) an array by remapping its pages: nothing is copied.
float* remapSamples (float* samples, int oldSamples, int newSamples)
{
    const auto oldBytes = mappedBytes (oldSamples), newBytes = mappedBytes (newSamples);

    if (oldBytes == newBytes)
        return samples;

    auto* moved = mremap (samples, oldBytes, newBytes, MREMAP_MAYMOVE);

    if (moved == MAP_FAILED)
        return nullptr;

    askForHugePages (moved, newBytes);
    return static_cast<float*> (moved);
}
} // namespace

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
        firstSample = std::exchange (other.firstSample, 0);
        fullLength = std::exchange (other.fullLength, {});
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
        auto* existing = channels[(size_t) channel];
        auto* grown = existing == nullptr ? mapSamples (samples) : remapSamples (existing, capacity, samples);

        if (grown == nullptr)
        {
            // Channels grown so far give their new room back (shrinking a mapping always succeeds),
            // so that every channel holds exactly the capacity again.
            for (int done = 0; done < channel; ++done)
            {
                auto*& grownChannel = channels[(size_t) done];

                if (capacity > 0)
                    grownChannel = remapSamples (grownChannel, samples, capacity);
                else
                    munmap (std::exchange (grownChannel, nullptr), mappedBytes (samples));
            }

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
        if (auto* shrunk = remapSamples (channels[(size_t) channel], capacity, numSamples))
            channels[(size_t) channel] = shrunk;

    capacity = numSamples;
    refreshView();
}

void Wave::placeInWave (juce::int64 first, juce::int64 length) noexcept
{
    firstSample = first;
    fullLength = length;
}

void Wave::discardFront (int count) noexcept
{
    count = juce::jlimit (0, numSamples, count);

    // A wave that has not grown yet has no arrays, and moving nothing from nowhere is undefined.
    if (count == 0)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
        std::memmove (channels[(size_t) channel], channels[(size_t) channel] + count,
                      (size_t) (numSamples - count) * sizeof (float));

    numSamples -= count;
    firstSample += count;
    refreshView();
}

void Wave::release() noexcept
{
    for (auto*& channel : channels)
    {
        if (channel != nullptr)
            munmap (channel, mappedBytes (capacity));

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
