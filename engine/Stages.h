#pragma once

#include "EngineState.h"

// The per-step stages that the scheduler drives, and the tables they need at creation.
// All of them run on the engine's calling thread and allocate nothing.

// Tables, filled once by initialisation.
void fillOnsetThresholds (EngineState& s); // transThreshold
void fillFormantCutoff (EngineState& s);   // formantCutoff
void fillBassCrossover (EngineState& s);   // bassCrossover

// Before each analysis step: starts the part's smoothed mask over when the part was off, and
// fills the band focus's gains again when the focus changed (PartMask.cpp).
void preparePartMask (EngineState& s) noexcept;

// One analysis step, in this order: preparePartMask, analyseMainBand, analyseBassBand (each with its onset
// counters), joinCrossoverOnsets, then advanceMainPhases, advanceBassPhases.
void analyseMainBand (EngineState& s);
void analyseBassBand (EngineState& s);
// Where both bands carry a frequency, an onset seen by either restarts it in both.
void joinCrossoverOnsets (EngineState& s) noexcept;
void advanceMainPhases (EngineState& s);
void advanceBassPhases (EngineState& s);

// One synthesis step of both bands into outBuff.
void synthesise (EngineState& s, SynthesisMode mode, bool forced);

// Counts hopSize samples and, about every 80000 samples, brings the running phasors back
// to unit length.
void renormalisePhasors (EngineState& s);
