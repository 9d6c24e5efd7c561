#pragma once

#include "MusicAnalysis.h"

#include <string>

// The analysis as one JSON object, for scripts and batch work:
//   {"bpm": 123.9, "beats": [...], "downbeats": [...], "meter": 4, "key": "E minor", "tuning_cents": -12.5}
// What was not found is null (bpm and meter without a steady beat, key and tuning without pitched
// sound); times are in seconds to the millisecond, bpm and cents to a tenth.
std::string analysisToJson (const MusicAnalysis& analysis);
