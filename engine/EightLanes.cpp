/*
 * Asks the processor once whether it has AVX2 and FMA, and lets forceFourLanes override that
 * answer at any time, so every stage picks four or eight lanes.
 */
#include "EightLanes.h"

#include <atomic>

namespace
{
std::atomic<bool> fourLanesOnly { false };

bool processorHasEightLanes() noexcept
{
#if defined(__x86_64__)
    if (! eightLanesCompiled())
        return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}
} // namespace

bool eightLanesAvailable() noexcept
{
    // Initialised on the first call only; later calls reuse the answer.
    static const bool supported = processorHasEightLanes();
    return supported && ! fourLanesOnly.load (std::memory_order_relaxed);
}

void forceFourLanes (bool on) noexcept
{
    fourLanesOnly.store (on, std::memory_order_relaxed);
}
