#include "TapTempo.h"

void TapTempo::tap (double songSeconds, double clockSeconds)
{
    if (! taps.empty() && clockSeconds - lastClock > restAfterSeconds)
        taps.clear();

    taps.push_back (songSeconds);
    lastClock = clockSeconds;
}

std::optional<BeatGrid> TapTempo::grid (double lengthSeconds, int meter) const
{
    const auto n = (int) taps.size();

    if (n < minimumTaps)
        return std::nullopt;

    // Least squares of tap time against tap number: the period is the slope, the phase the line's
    // value at the first tap, so that no single early or late tap decides either.
    double meanK = 0.0, meanT = 0.0;

    for (int k = 0; k < n; ++k)
    {
        meanK += k;
        meanT += taps[(size_t) k];
    }

    meanK /= n;
    meanT /= n;
    double covariance = 0.0, variance = 0.0;

    for (int k = 0; k < n; ++k)
    {
        covariance += (k - meanK) * (taps[(size_t) k] - meanT);
        variance += (k - meanK) * (k - meanK);
    }

    const auto period = covariance / variance;

    if (period <= 0.0)
        return std::nullopt;

    return BeatGrid::steady (60.0 / period, meanT - meanK * period, lengthSeconds, meter);
}
