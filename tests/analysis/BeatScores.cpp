#include "BeatScores.h"

#include <cmath>

double beatFMeasure (const std::vector<double>& truth, const std::vector<double>& found, double window)
{
    if (truth.empty() || found.empty())
        return 0.0;

    // Both lists rise, so a greedy walk pairs each true beat with the nearest unused found beat.
    size_t matched = 0, next = 0;

    for (const auto t : truth)
    {
        while (next < found.size() && found[next] < t - window)
            ++next;

        if (next < found.size() && std::abs (found[next] - t) <= window)
        {
            ++matched;
            ++next;
        }
    }

    const auto precision = (double) matched / (double) found.size();
    const auto recall = (double) matched / (double) truth.size();
    return matched == 0 ? 0.0 : 2.0 * precision * recall / (precision + recall);
}
