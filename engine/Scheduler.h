#pragma once

#include "EngineState.h"

// The engine's clock: when analysis frames are taken, how many per output hop (this is
// where speed and pitch become a time-stretch), and when output is written.
// Real-time: everything here runs on the caller's thread and must not allocate or lock.

// Empties both rings, zeroes the state carried between analysis steps, and primes the
// analysis ring with 2N silent frames tagged as not real, at speed 1 and pitch 1 whatever
// the controls in force.
void resetEngineState (EngineState& s);

// Copies the next hop from the input ring into the analysis ring (without advancing either),
// sums its tags' ratios, and copies the tags of the oldest N positions into tagDataOutput.
// Does nothing without a full hop, nor when that hop is loaded already and not consumed.
void loadAnalysisFrames (EngineState& s);

// The ratio sums of hop 0 or 1 of tagDataOutput (the hops that were oldest in the analysis
// ring at the last load), kept since their hop was loaded.
const HopRatioSums& loadedHopRatios (const EngineState& s, int hop);

// Cuts the windowed main and bass frames from the oldest positions of the analysis ring
// once the loaded hop is counted in; run by each analysis step, right before it. With
// bitReversed each frame is stored in its transform's bit-reversed order, which saves the
// transform its own reordering pass.
void windowAnalysisFrames (EngineState& s, bool bitReversed = false);

// Input frames the next process call needs before it can produce output; 0 while frozen,
// and 0 while the input already held covers the next hop (process then runs on with it).
int framesNeeded (const EngineState& s);

// Runs output hops for as long as the pushed input covers them, at most a fixed number
// per call (one hop from the held spectrum while frozen). Returns the number of frames in
// the output ring.
int processFrames (EngineState& s);

// Pushes silence until every real frame has reached the output ring, within a fixed
// budget of output hops per call. Returns the number of frames in the output ring.
int flushFrames (EngineState& s);
