/*
 * Validates the engine's pitch, formant, speed, part and focus controls and stores them in
 * EngineState, where the rest of the engine reads them. Each setter checks its value before
 * writing anything, so a rejected value leaves the state as it was. The semitone and speed setters
 * skip a value equal to their last one, and also skip NaN, returning 0 without a change. The
 * percent setters always apply their value, then set the matching semitone marker to
 * forgottenValue.
 */
#include "Parameters.h"

#include "Velmar.h"

#include <algorithm>
#include <cmath>

namespace
{
// ln(2) / 12: exp(semitones * this) is 2^(semitones / 12).
constexpr float semitoneToExponent = 0.057762265f;

// A repeated value costs nothing, so a caller may set its parameters on every block.
bool repeatsOrIsNaN (float value, float lastValue)
{
    // NaN never equals anything, so it needs its own test; with it, a NaN counts as a repeat and
    // is ignored instead of rejected.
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
    // Example: 12 semitones gives exp (0.6931), about 2.0; -12 gives about 0.5.
    return std::exp (semitones * semitoneToExponent);
}

// NaN fails every comparison below and is rejected.
bool inRange (float value, float lowest, float highest)
{
    return value >= lowest && value <= highest;
}

// A band from low to high Hz, either end open (0, or highestBandHz and above).
bool isBand (float lowHz, float highHz)
{
    return lowHz >= 0.0f && highHz > lowHz && ! std::isnan (highHz);
}

bool samePart (const VelmarPart& a, const VelmarPart& b)
{
    return a.part == b.part && a.position == b.position && a.width == b.width && a.amount == b.amount
           && a.bandLowHz == b.bandLowHz && a.bandHighHz == b.bandHighHz;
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
    // Without this, setting the earlier semitone value again would match lastPitchSemitones and be
    // skipped, leaving the percent ratio in force.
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
    // The factor is the reciprocal of the ratio: +12 semitones stores about 0.5, as 200 percent
    // does below.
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
    // Zero and negative speeds fail here; NaN never reaches this test.
    if (! (percent > 0.0f && percent <= VelmarLimits::highestSpeedPercent))
        return VelmarStatus::valueOutOfRange;
    s.lastSpeedPercent = percent;
    s.speed = percent * 0.01f;
    return VelmarStatus::ok;
}

int applyPart (EngineState& s, const VelmarPart& part)
{
    if (samePart (part, s.part))
        return VelmarStatus::ok;
    if (part.part < PartChoice::all || part.part > PartChoice::position || ! inRange (part.position, -1.0f, 1.0f)
        || ! inRange (part.width, VelmarLimits::narrowestPartWidth, VelmarLimits::widestPartWidth)
        || ! inRange (part.amount, 0.0f, 1.0f) || ! isBand (part.bandLowHz, part.bandHighHz))
        return VelmarStatus::valueOutOfRange;
    // One channel has no stereo image and three or more have no single one.
    if (part.part != PartChoice::all && s.numChannels != 2)
        return VelmarStatus::incorrectChannelCount;
    s.part = part;
    return VelmarStatus::ok;
}

int applyFocus (EngineState& s, float lowCutHz, float highCutHz)
{
    if (lowCutHz == s.focusLowHz && highCutHz == s.focusHighHz)
        return VelmarStatus::ok;
    if (! isBand (lowCutHz, highCutHz))
        return VelmarStatus::valueOutOfRange;
    s.focusLowHz = lowCutHz;
    // A cut at or above highestBandHz is stored as exactly highestBandHz, which focusIsOn reads as
    // an open top.
    s.focusHighHz = std::min (highCutHz, VelmarLimits::highestBandHz);
    // preparePartMask refills both bands' focus gains on its next run and then clears this flag.
    s.focusGainsStale = true;
    return VelmarStatus::ok;
}
