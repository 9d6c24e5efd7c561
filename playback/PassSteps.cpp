#include "PassSteps.h"

#include <cmath>

namespace PassSteps
{
Place countInDoubles (juce::int64 outputs, double ratio) noexcept
{
    Place place;

    for (juce::int64 i = 0; i < outputs; ++i)
    {
        while (place.position >= 1.0)
        {
            ++place.taken;
            place.position -= 1.0;
        }

        place.position += ratio;
    }

    return place;
}

// Why integers can follow the doubles exactly, for a ratio in [0.5, 4): count in units of the
// ratio's last bit, u = 2^(e - 52) with 2^e <= ratio < 2^(e + 1). The position starts at 1, a
// whole number of units; taking away 1 from a position that is a whole number of units leaves
// one, and exactly (the result is smaller, so it has at least as fine a last bit). A position
// below 1 plus the ratio stays below 2^(e + 2): it is exact while below 2^(e + 1) = 2^53 units,
// and above it the double keeps every second unit, rounding half to even. Nothing else rounds.
bool countable (double ratio) noexcept
{
    return ratio >= 0.5 && ratio < 4.0;
}

Place countInUnits (juce::int64 outputs, double ratio) noexcept
{
    const int unitsPerOneBits = 52 - std::ilogb (ratio);
    const juce::int64 one = juce::int64 (1) << unitsPerOneBits;
    const juce::int64 roundingFrom = juce::int64 (1) << 53;
    const auto step = (juce::int64) std::ldexp (ratio, unitsPerOneBits);

    juce::int64 position = one, taken = 0;

    for (juce::int64 i = 0; i < outputs; ++i)
    {
        taken += position >> unitsPerOneBits;
        position = (position & (one - 1)) + step;

        // An odd count of units beyond 2^53 lies halfway between two doubles: to the even one.
        if (position >= roundingFrom && (position & 1) != 0)
            position += ((position >> 1) & 1) != 0 ? 1 : -1;
    }

    return { taken, std::ldexp ((double) position, -unitsPerOneBits) };
}
} // namespace PassSteps
