#pragma once

#include <vector>

// The beats that a novelty function (NoveltyFunction, one value per frame) keeps: the beat period
// is followed through the recording as it drifts, and the beats are the path through the
// novelty's peaks that best keeps that period (dynamic programming, qm-dsp's TempoTrackV2).
struct TrackedBeats
{
    std::vector<double> frames;  // beat positions in frames of the novelty function
    std::vector<double> periods; // the beat period (frames) at every frame
};

TrackedBeats trackBeats (const std::vector<float>& novelty, double framesPerSecond);
