#include "BeatTracker.h"

#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

TrackedBeats trackBeats (const std::vector<float>& novelty, double framesPerSecond)
{
    TrackedBeats tracked;

    if (novelty.size() < 4)
        return tracked;

    // The tracker reads only the ratio of its rate and increment (frames per second).
    constexpr size_t increment = 512;
    TempoTrackV2 tracker ((float) (framesPerSecond * increment), increment);
    const std::vector<double> function (novelty.begin(), novelty.end());
    std::vector<double> tempi;
    tracked.periods.assign (function.size(), 0.0);
    tracker.calculateBeatPeriod (function, tracked.periods, tempi);
    tracker.calculateBeats (function, tracked.periods, tracked.frames);
    return tracked;
}
