#pragma once

#include "PartSettings.h"

#include <atomic>

// One configuration's PartSettings as single words, so that the message thread stores them and
// the rendering thread loads them without a lock. A load between two stores of one change may
// mix old and new words; the next block loads the whole change, and the engine's smoothing
// spans several blocks, so nothing of the mixture is heard.
class AtomicPartSettings
{
public:
    void store (const PartSettings& settings) noexcept
    {
        part.store (settings.part, relaxed);
        position.store (settings.position, relaxed);
        width.store (settings.width, relaxed);
        amount.store (settings.amount, relaxed);
        bandLow.store (settings.bandLow, relaxed);
        bandHigh.store (settings.bandHigh, relaxed);
        focusLow.store (settings.focusLow, relaxed);
        focusHigh.store (settings.focusHigh, relaxed);
    }

    PartSettings load() const noexcept
    {
        PartSettings settings;
        settings.part = part.load (relaxed);
        settings.position = position.load (relaxed);
        settings.width = width.load (relaxed);
        settings.amount = amount.load (relaxed);
        settings.bandLow = bandLow.load (relaxed);
        settings.bandHigh = bandHigh.load (relaxed);
        settings.focusLow = focusLow.load (relaxed);
        settings.focusHigh = focusHigh.load (relaxed);
        return settings;
    }

private:
    static constexpr auto relaxed = std::memory_order_relaxed;
    const PartSettings defaults {};
    std::atomic<int> part { defaults.part };
    std::atomic<float> position { defaults.position }, width { defaults.width }, amount { defaults.amount };
    std::atomic<float> bandLow { defaults.bandLow }, bandHigh { defaults.bandHigh };
    std::atomic<float> focusLow { defaults.focusLow }, focusHigh { defaults.focusHigh };
};
