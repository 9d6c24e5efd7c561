#pragma once

#include <juce_core/juce_core.h>

// The steps of the framework's interpolator over a whole pass, counted without interpolating: how
// many input samples it has taken before a given output and where its position stands then
// (GenericInterpolator::process: `while (position >= 1) { take one; position -= 1; }` then
// `position += ratio`, in double arithmetic from a position of 1). A render of a range starts the
// pass there, so the count must reproduce every rounding of those millions of additions.
namespace PassSteps
{
struct Place
{
    juce::int64 taken = 0;
    double position = 1.0;
};

// The interpolator's own arithmetic, step by step.
Place countInDoubles (juce::int64 outputs, double ratio) noexcept;

// The same steps in integers, about twice as fast; exact for the ratios `countable` accepts.
bool countable (double ratio) noexcept;
Place countInUnits (juce::int64 outputs, double ratio) noexcept;
} // namespace PassSteps
