#include "PartialPeaks.h"

#include <algorithm>
#include <cmath>

namespace
{
// A peak this far below the frame's strongest is leakage, a side lobe or noise (Hann side lobes
// lie at -31 dB).
constexpr double relativeFloor = 0.01; // -40 dB
// Below this magnitude (-70 dB against full scale) nothing counts as heard.
constexpr double absoluteFloor = 3.0e-4;
} // namespace

std::vector<PartialPeak> findPartialPeaks (const std::vector<double>& magnitudes, double sampleRate, double lowHz,
                                           double highHz)
{
    std::vector<PartialPeak> peaks;
    const auto frameSize = (double) (magnitudes.size() - 1) * 2.0;
    const auto binHz = sampleRate / frameSize;
    const auto first = std::max<size_t> (2, (size_t) (lowHz / binHz));
    const auto last = std::min (magnitudes.size() - 2, (size_t) (highHz / binHz) + 1);

    if (first >= last)
        return peaks;

    const auto strongest = *std::max_element (magnitudes.begin() + (std::ptrdiff_t) first,
                                              magnitudes.begin() + (std::ptrdiff_t) last);
    const auto threshold = std::max (absoluteFloor, strongest * relativeFloor);

    for (auto k = first; k < last; ++k)
    {
        const auto m = magnitudes[k];

        if (m < threshold || m <= magnitudes[k - 1] || m < magnitudes[k + 1])
            continue;

        // A parabola through the log magnitudes of the three bins: for a Hann window its vertex
        // lies within a few hundredths of a bin of the partial's true frequency.
        const auto a = std::log (magnitudes[k - 1] + 1e-30), b = std::log (m), c = std::log (magnitudes[k + 1] + 1e-30);
        const auto denominator = a - 2.0 * b + c;
        const auto offset = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        const auto hz = ((double) k + offset) * binHz;
        peaks.push_back ({ 69.0 + 12.0 * std::log2 (hz / 440.0), m });
    }

    return peaks;
}
