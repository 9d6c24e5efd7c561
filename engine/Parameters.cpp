#include "Parameters.h"

#include "Velmar.h"

#include <cmath>

namespace
{
// ln(2) / 12: exp(semitones * this) is 2^(semitones / 12).
constexpr float semitoneToExponent = 0.057762265f;

// A repeated value costs nothing, so a caller may set its parameters on every block.
bool repeatsOrIsNaN (float value, float lastValue)
{
    return std::isnan (value) || value == lastValue;
}

bool isSemitoneValue (float semitones)
{
    return semitones >= VelmarLimits::lowestSemitones && semitones <= VelmarLimits::highestSemitones;
}

// NaN fails both comparisons and is rejected with the out-of-range values.
bool isPercentValue (float percent)
{
    return percent >= VelmarLimits::lowestPercent && percent <= VelmarLimits::highestPercent;
}

float semitonesToRatio (float semitones)
{
    return std::exp (semitones * semitoneToExponent);
}
} // namespace

int applyPitchSemitones (EngineState& s, float semitones)
{
    if (repeatsOrIsNaN (semitones, s.lastPitchSemitones))
        return VelmarStatus::ok;
    if (! isSemitoneValue (semitones))
        return VelmarStatus::valueOutOfRange;
    s.lastPitchSemitones = semitones;
    s.pitchRatio = semitonesToRatio (semitones);
    return VelmarStatus::ok;
}

int applyPitchPercent (EngineState& s, float percent)
{
    if (! isPercentValue (percent))
        return VelmarStatus::valueOutOfRange;
    s.pitchRatio = percent * 0.01f;
    s.lastPitchSemitones = forgottenValue;
    return VelmarStatus::ok;
}

int applyFormantSemitones (EngineState& s, float semitones)
{
    if (repeatsOrIsNaN (semitones, s.lastFormantSemitones))
        return VelmarStatus::ok;
    if (! isSemitoneValue (semitones))
        return VelmarStatus::valueOutOfRange;
    s.lastFormantSemitones = semitones;
    s.formantFactor = 1.0f / semitonesToRatio (semitones);
    return VelmarStatus::ok;
}

int applyFormantPercent (EngineState& s, float percent)
{
    if (! isPercentValue (percent))
        return VelmarStatus::valueOutOfRange;
    s.formantFactor = 100.0f / percent;
    s.lastFormantSemitones = forgottenValue;
    return VelmarStatus::ok;
}

int applySpeedPercent (EngineState& s, float percent)
{
    if (repeatsOrIsNaN (percent, s.lastSpeedPercent))
        return VelmarStatus::ok;
    if (! (percent > 0.0f && percent <= VelmarLimits::highestSpeedPercent))
        return VelmarStatus::valueOutOfRange;
    s.lastSpeedPercent = percent;
    s.speed = percent * 0.01f;
    return VelmarStatus::ok;
}
