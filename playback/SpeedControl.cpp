#include "SpeedControl.h"

#include <cmath>

float speedControlForPercent (double percent)
{
    const auto backwards = percent < 0.0;
    // 12 / ln 2 to ten significant digits: equal-tempered steps for a ratio.
    auto steps = 17.312340490751094 * std::log (std::abs (percent) * 0.01);

    if (backwards)
        steps = -48.0 - steps;

    return (float) (steps >= 0.0 ? steps : steps * 0.5);
}
