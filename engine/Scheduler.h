#pragma once

#include "EngineState.h"

// The engine's clock: when analysis frames are taken, how many per output hop (this is
// where speed and pitch become a time-stretch), and when output is written.
// Real-time: everything here runs on the caller's thread and must not allocate or lock.

// Empties both rings, zeroes the state carried between analysis steps, and primes the
// analysis ring with 2N silent frames tagged as not real.
void resetEngineState (EngineState& s);

// Copies the next hop from the input ring into the analysis ring (without advancing either)
// and cuts the windowed main and bass frames from it. Does nothing without a full hop.
void loadAnalysisFrames (EngineState& s);

// Input frames the next process call needs before it can produce output; 0 while frozen.
int framesNeeded (const EngineState& s);

// Runs output hops for as long as the pushed input covers them (one hop from the held
// spectrum while frozen). Returns the number of frames in the output ring.
int processFrames (EngineState& s);

// Pushes silence until every real frame has reached the output ring. Returns the number
// of frames in the output ring.
int flushFrames (EngineState& s);
