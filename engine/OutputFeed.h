#pragma once

#include "EngineState.h"

// The output side: the writer that resamples the finished hop of `outBuff` into the
// output ring, and the caller's pull. Real-time safe: no allocation, no locks.

// Reads `outBuff` from outputPosition up to hopSize with a step equal to the pitch of the
// material read (interpolated between neighbouring tags), writing a frame only where the
// tag is real. Leaves outputPosition past hopSize; the caller moves it back by one hop.
void writeOutput (EngineState& s);

// True while one more writer pass cannot overrun the output ring, whatever the pitch.
bool outputHasRoomForHop (const EngineState& s);

// Copies `frames` interleaved frames out of the ring and removes them. Returns -9995 for
// a negative count, -9994 (copying nothing) for more than is available, -9993 for a null
// destination with frames to copy, else 0.
int pullFrames (EngineState& s, float* dest, int frames);
