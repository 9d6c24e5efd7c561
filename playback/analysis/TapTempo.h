#pragma once

#include "BeatGrid.h"

#include <optional>
#include <vector>

// Tempo and beat phase tapped by hand, for music whose detection went wrong: each tap is the time
// in the recording that was heard at that moment (so taps at any speed count in the song's own
// time). A pause of more than restAfterSeconds between taps starts a new run. Plain value.
class TapTempo
{
public:
    static constexpr int minimumTaps = 4;
    static constexpr double restAfterSeconds = 2.0;

    // A tap heard at `songSeconds` of the recording at `clockSeconds` of wall-clock time.
    void tap (double songSeconds, double clockSeconds);
    int getCount() const noexcept { return (int) taps.size(); }

    // The steady grid through the taps (a straight line fitted to them, a bar starting at the first tap);
    // absent before minimumTaps, or when the taps go backwards.
    std::optional<BeatGrid> grid (double lengthSeconds, int meter) const;

private:
    std::vector<double> taps;
    double lastClock = 0.0;
};
