#pragma once

#include "EngineState.h"

// The input ring: frames pushed by the caller, each tagged with the speed and pitch in
// force when it arrived. Real-time safe: no allocation, no locks.

// Appends `frames` interleaved frames in the given PushOrder. Returns -9993 for a null
// source, -9995 for a negative count, more frames than the ring has room for, or an
// unknown order (nothing pushed then), else 0.
int pushFrames (EngineState& s, const float* src, int frames, int order);

// Appends silent frames tagged as not real, so that they never reach the output.
// Returns false, pushing nothing, when the ring has no room for them.
bool pushSilence (EngineState& s, int frames);
