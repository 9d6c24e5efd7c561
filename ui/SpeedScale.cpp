#include "SpeedScale.h"

#include <cmath>

namespace
{
// One equal-tempered step of speed: 2^(1/12).
constexpr double semitoneRatio = 1.059463094359;

// 12 / ln 2 to ten significant digits: turns a natural log of a speed ratio into steps.
constexpr double stepsPerNaturalLog = 17.312340490751094;

// Below this many steps the scale turns backwards. It lies a tenth of a step under -24 (25 %),
// so the last stretch above the turn still reads as forwards, just under 25 %.
constexpr double backwardsThreshold = -24.1;

// The backwards part of the scale mirrors the forwards part around this many steps.
constexpr double mirrorSteps = -48.0;
} // namespace

SpeedReading speedForValue (double value)
{
    const auto steps = value >= 0.0 ? value : 2.0 * value;
    const auto forwards = steps >= backwardsThreshold;
    return { 100.0 * std::pow (semitoneRatio, forwards ? steps : mirrorSteps - steps), ! forwards };
}

double speedValueForRatio (double ratio, bool backwards)
{
    auto steps = stepsPerNaturalLog * std::log (ratio);

    if (backwards)
        steps = mirrorSteps - steps;

    return steps >= 0.0 ? steps : steps * 0.5;
}

double speedValueForPercent (double percent)
{
    return speedValueForRatio (std::abs (percent) * 0.01, percent < 0.0);
}
