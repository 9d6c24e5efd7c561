#pragma once

#include "MusicAnalysis.h"

#include <vector>

// The two libraries' own analyses, run as their own programs and plugins run them, for the
// scoring beside Velmar's (bench/analysis/score_analysis.py). mono: the recording mixed to one
// channel.

// qm-dsp: complex spectral difference onsets, TempoTrackV2's beats, DownBeat's bars for the given
// beats per bar (the library does not find the meter itself), GetKeyMode's key (the key it
// reports for most of the recording).
MusicAnalysis analyseWithQmDsp (const std::vector<float>& mono, double sampleRate, int beatsPerBar);

// aubio: its default tempo tracker's beats and tempo. It finds no bars, key or tuning.
MusicAnalysis analyseWithAubio (const std::vector<float>& mono, double sampleRate);
