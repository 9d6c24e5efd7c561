#include "BeatConfidence.h"

#include <algorithm>
#include <cmath>

namespace
{
// An onset stands this far (a fraction of the beat period) from its nearest beat at most to count
// as on the beat: beyond human timing and the frame step, short of an eighth note.
constexpr double onBeatReach = 0.1;
constexpr double chanceOnBeat = 2.0 * onBeatReach;
// The swell an onset rises from: a moving average this many frames long (about 0.75 s at 86
// frames/s); an onset is a local maximum over this many frames either side.
constexpr int swellFrames = 64, peakReach = 3;

std::vector<double> swell (const std::vector<float>& novelty)
{
    const auto n = novelty.size();
    std::vector<double> sums (n + 1, 0.0), out (n);

    for (size_t i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + novelty[i];

    for (size_t i = 0; i < n; ++i)
    {
        const auto from = i >= swellFrames / 2 ? i - swellFrames / 2 : 0;
        const auto to = std::min (n, i + swellFrames / 2);
        out[i] = (sums[to] - sums[from]) / (double) (to - from);
    }

    return out;
}

bool isPeak (const std::vector<float>& novelty, size_t frame)
{
    const auto from = frame >= peakReach ? frame - peakReach : 0;
    const auto to = std::min (novelty.size(), frame + peakReach + 1);
    return *std::max_element (novelty.begin() + (std::ptrdiff_t) from, novelty.begin() + (std::ptrdiff_t) to)
           == novelty[frame];
}
} // namespace

double beatConfidence (const std::vector<float>& novelty, const std::vector<double>& beatFrames)
{
    if (beatFrames.size() < 4)
        return 0.0;

    const auto level = swell (novelty);
    double onBeat = 0.0, all = 0.0;
    size_t next = 1;

    for (auto frame = (size_t) std::ceil (beatFrames.front()); frame < (size_t) beatFrames.back(); ++frame)
    {
        const auto rise = novelty[frame] - level[frame];

        if (rise <= 0.0 || ! isPeak (novelty, frame))
            continue;

        while (beatFrames[next] <= (double) frame)
            ++next;

        const auto period = beatFrames[next] - beatFrames[next - 1];
        const auto phase = ((double) frame - beatFrames[next - 1]) / period;
        all += rise;

        if (phase <= onBeatReach || phase >= 1.0 - onBeatReach)
            onBeat += rise;
    }

    if (all <= 0.0)
        return 0.0;

    return std::clamp ((onBeat / all - chanceOnBeat) / (1.0 - chanceOnBeat), 0.0, 1.0);
}
