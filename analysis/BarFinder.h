#pragma once

#include "PitchClassProfile.h"

#include <optional>
#include <vector>

// Where the bars start among a recording's beats, and how many beats they hold (3 or 4).
//
// A bar shows itself twice: the harmony tends to change on its first beat, and the bass (kick
// drum, bass note) tends to fall on it; and one bar's harmony resembles the next bar's more than
// a span of another length does. Each meter and each beat that could start its bars are scored on
// both, and the best wins.
struct BarGrid
{
    int meter = 4;
    int firstDownbeat = 0; // index of the first beat that starts a bar (0 ... meter - 1)
};

struct BarEvidence
{
    const std::vector<float>& bassNovelty; // NoveltyFunction's bass part
    double noveltyFramesPerSecond;
    double noveltyFrameOffsetSeconds;  // the time of novelty frame 0
    const std::vector<Chroma>& chroma; // PitchClassProfile's frames
    double chromaFramesPerSecond;
    double chromaFrameOffsetSeconds; // the time of chroma frame 0
};

// Absent when there are too few beats to tell.
std::optional<BarGrid> findBars (const std::vector<double>& beatSeconds, const BarEvidence& evidence);
