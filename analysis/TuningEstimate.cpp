#include "TuningEstimate.h"

#include <cmath>

namespace
{
// Below this agreement the partials are spread about evenly: noise, or no pitched sound.
constexpr double leastAgreement = 0.1;
} // namespace

void TuningEstimate::add (const std::vector<PartialPeak>& peaks)
{
    for (const auto& peak : peaks)
    {
        const auto turn = 2.0 * M_PI * peak.semitones;
        cosineSum += peak.magnitude * std::cos (turn);
        sineSum += peak.magnitude * std::sin (turn);
        weightSum += peak.magnitude;
    }
}

std::optional<double> TuningEstimate::cents() const
{
    if (weightSum <= 0.0 || agreement() < leastAgreement)
        return {};

    return 100.0 * std::atan2 (sineSum, cosineSum) / (2.0 * M_PI);
}

double TuningEstimate::agreement() const
{
    return weightSum > 0.0 ? std::hypot (cosineSum, sineSum) / weightSum : 0.0;
}
