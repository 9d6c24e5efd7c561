#pragma once

#include "MusicAnalysis.h"

#include <array>
#include <optional>

struct KeyEstimate
{
    std::optional<MusicKey> key;
    double confidence = 0.0; // 0 ... 1
};

// The key whose tonal profile (how much each scale degree is heard in music in that key) best
// matches a recording's pitch-class profile.
KeyEstimate estimateKey (const std::array<double, 12>& profile);
