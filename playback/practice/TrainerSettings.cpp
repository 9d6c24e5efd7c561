/*
 * Works out the trainer's speed for each pass, moving from the start percent toward the target by
 * whole steps and never past it, and the click tempo that speed gives.
 */
#include "TrainerSettings.h"

#include <algorithm>

double TrainerSettings::percentForPass (int pass) const noexcept
{
    // A negative pass counts as 0, and passesPerStep below 1 as 1, so there is no division by
    // zero.
    const auto steps = std::max (0, pass) / std::max (1, passesPerStep);
    const auto distance = steps * stepPercent;

    // For example start 70, target 100, step 5 and two passes a step: pass 5 makes 2 steps, 80
    // percent; pass 20 makes 10 steps, 120, held at 100.
    return targetPercent >= startPercent ? std::min (targetPercent, startPercent + distance)
                                         : std::max (targetPercent, startPercent - distance);
}

double TrainerSettings::clickBpmForPass (int pass) const noexcept
{
    // A song of 120 BPM at 80 percent clicks at 96; without a song tempo the count-in tempo is
    // used unchanged.
    return songBpm > 0.0 ? songBpm * percentForPass (pass) / 100.0 : countInBpm;
}

bool TrainerSettings::operator== (const TrainerSettings& other) const noexcept
{
    return startPercent == other.startPercent && targetPercent == other.targetPercent
           && stepPercent == other.stepPercent && passesPerStep == other.passesPerStep && gapSeconds == other.gapSeconds
           && countInClicks == other.countInClicks && countInBpm == other.countInBpm
           && countInBeforeEachRepeat == other.countInBeforeEachRepeat && clickTrack == other.clickTrack
           && songBpm == other.songBpm && firstBeatSeconds == other.firstBeatSeconds;
}
