/*
 * Estimates a key by correlating a 12-bin pitch-class profile with the major and minor key
 * profiles rotated to each of the 12 tonics. Of the 24 candidates, the one with the highest
 * correlation becomes the key, and that correlation becomes the confidence.
 */
#include "KeyEstimate.h"

#include <cmath>
#include <numeric>

namespace
{
// Tonal profiles from listening experiments (Krumhansl and Kessler): how well each degree of
// the scale, from the tonic up, fits a key.
constexpr std::array<double, 12> majorProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr std::array<double, 12> minorProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

double correlation (const std::array<double, 12>& profile, const std::array<double, 12>& keyProfile, int tonic)
{
    const auto meanA = std::accumulate (profile.begin(), profile.end(), 0.0) / 12.0;
    const auto meanB = std::accumulate (keyProfile.begin(), keyProfile.end(), 0.0) / 12.0;
    double product = 0.0, squaresA = 0.0, squaresB = 0.0;

    for (int pitch = 0; pitch < 12; ++pitch)
    {
        const auto a = profile[(size_t) pitch] - meanA;
        // Pitch class p is scale degree (p − tonic) mod 12. For tonic 4 (E), pitch 4 is degree 0
        // and pitch 3 is degree 11; the +12 keeps the operand non-negative.
        const auto b = keyProfile[(size_t) ((pitch - tonic + 12) % 12)] - meanB;
        product += a * b;
        squaresA += a * a;
        squaresB += b * b;
    }

    // A flat profile, including an all-zero one, has squaresA 0 and yields 0 rather than a
    // division by zero.
    return squaresA > 0.0 ? product / std::sqrt (squaresA * squaresB) : 0.0;
}
} // namespace

KeyEstimate estimateKey (const std::array<double, 12>& profile)
{
    KeyEstimate estimate;
    // Starting at 0 means only a positive correlation sets a key. If none is positive, key stays
    // empty and confidence is 0; on a tie the earlier candidate stays.
    double best = 0.0;

    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (const auto minor : { false, true })
        {
            const auto fit = correlation (profile, minor ? minorProfile : majorProfile, tonic);

            if (fit > best)
            {
                best = fit;
                estimate.key = MusicKey { tonic, minor };
            }
        }
    }

    estimate.confidence = best;
    return estimate;
}
