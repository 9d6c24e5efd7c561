#pragma once

// The speed control's scale, shared by the speed slider and velmar-render. A control value v
// (-24 ... 24) counts equal-tempered steps of speed, 12 log2 (speed ratio): v >= 0 is one step
// per unit, below zero one unit is two steps, and past a tenth of a step under -24 (25 %) the
// scale turns backwards, mirrored about -48 steps, reaching -100 % at v = -24.
// Plain arithmetic without the framework; safe on any thread.

// Speed in percent of the original for a control value, and whether it plays backwards.
struct SpeedReading
{
    double percent;
    bool backwards;
};

SpeedReading speedForValue (double value);

// The control value that plays at `ratio` (1 = original speed) in the given direction.
double speedValueForRatio (double ratio, bool backwards);

// The control value that plays at `percent` of the original speed, a negative percent
// meaning backwards.
double speedValueForPercent (double percent);
