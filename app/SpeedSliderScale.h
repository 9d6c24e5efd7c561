#pragma once

#include "SpeedScale.h"
#include "TimeSlider.h"

// The speed slider's reading of its values: the player's speed scale, handed to the widget.
inline TimeSlider::Scale speedSliderScale()
{
    return { [] (double value)
             {
        const auto reading = speedForValue (value);
        return TimeSlider::Scale::Reading { reading.percent, reading.backwards };
            },
             [] (double ratio, bool backwards) { return speedValueForRatio (ratio, backwards); }, SpeedReach::slowest };
}
