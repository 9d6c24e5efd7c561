#include "SpeedScale.h"

#include <cmath>
#include <limits>

namespace
{
// One equal-tempered step of speed, 2^(1/12): to twelve decimals for the slider's text, and the
// single-precision constant that playback has always used.
constexpr double semitoneRatio = 1.059463094359;
constexpr float playbackSemitoneRatio = 1.0594631f;

// 12 / ln 2 to ten significant digits: turns a natural log of a speed ratio into steps.
constexpr double stepsPerNaturalLog = 17.312340490751094;

// Playback turns backwards strictly below this many steps (25 %).
constexpr float playbackTurnSteps = -24.0f;

// The slider reads backwards only below this, a tenth of a step under the turn.
constexpr double sliderTurnSteps = -24.1;

// The backwards part of the scale mirrors the forwards part around this many steps.
constexpr double mirrorSteps = -48.0;

double stepsForControl (double value)
{
    return value >= 0.0 ? value : 2.0 * value;
}

double controlForSteps (double steps)
{
    return steps >= 0.0 ? steps : steps * 0.5;
}
} // namespace

PlaybackSpeed playbackSpeedForControl (float control) noexcept
{
    auto steps = control >= 0.0f ? control : 2.0f * control;
    const auto backwards = steps < playbackTurnSteps;

    if (backwards)
        steps = (float) mirrorSteps - steps;

    return { 100.0f * std::pow (playbackSemitoneRatio, steps), backwards };
}

float controlForPlaybackPercent (double percent) noexcept
{
    const auto backwards = percent < 0.0;
    auto control = (float) speedValueForRatio (std::abs (percent) * 0.01, backwards);

    // Rounding to single precision can land a value on the other side of the turn; step it back
    // towards the side it belongs to.
    while (playbackSpeedForControl (control).backwards != backwards)
        control = std::nextafter (control, backwards ? -std::numeric_limits<float>::infinity()
                                                     : std::numeric_limits<float>::infinity());

    return control;
}

SpeedReading speedForValue (double value)
{
    const auto steps = stepsForControl (value);
    const auto forwards = steps >= sliderTurnSteps;
    return { 100.0 * std::pow (semitoneRatio, forwards ? steps : mirrorSteps - steps), ! forwards };
}

double speedValueForRatio (double ratio, bool backwards)
{
    auto steps = stepsPerNaturalLog * std::log (ratio);

    if (backwards)
        steps = mirrorSteps - steps;

    return controlForSteps (steps);
}

double speedValueForPercent (double percent)
{
    return speedValueForRatio (std::abs (percent) * 0.01, percent < 0.0);
}
