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
    // Onset strength on each grid (the beats, and the beats with the half beats between them)
    // and in all.
    double onBeat = 0.0, onHalfBeat = 0.0, all = 0.0;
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
        else if (std::abs (phase - 0.5) <= onBeatReach)
            onHalfBeat += rise;
    }

    if (all <= 0.0)
        return 0.0;

    // A tracker that follows half the tempo leaves every other beat between its beats: that is
    // still a steady pulse, judged against the larger share that chance gives the finer grid.
    const auto share = [] (double on, double chance) { return std::clamp ((on - chance) / (1.0 - chance), 0.0, 1.0); };
    return std::max (share (onBeat / all, chanceOnBeat), share ((onBeat + onHalfBeat) / all, 2.0 * chanceOnBeat));
}

std::vector<double> beatsWithinMusic (const std::vector<float>& novelty, const std::vector<double>& beatFrames)
{
    if (beatFrames.size() < 2 || novelty.empty())
        return {};

    const auto level = swell (novelty);
    const auto marked = [&] (size_t beat)
    {
        const auto period = beat + 1 < beatFrames.size() ? beatFrames[beat + 1] - beatFrames[beat]
                                                         : beatFrames[beat] - beatFrames[beat - 1];
        const auto reach = onBeatReach * period;
        const auto from = (size_t) std::max (0.0, std::ceil (beatFrames[beat] - reach));
        const auto to = std::min (novelty.size(), (size_t) std::max (0.0, beatFrames[beat] + reach) + 1);

        for (auto frame = from; frame < to; ++frame)
            if (novelty[frame] > level[frame] && isPeak (novelty, frame))
                return true;

        return false;
    };

    size_t first = 0, last = beatFrames.size();

    while (first < last && ! marked (first))
        ++first;

    while (last > first && ! marked (last - 1))
        --last;

    return { beatFrames.begin() + (std::ptrdiff_t) first, beatFrames.begin() + (std::ptrdiff_t) last };
}
