#pragma once

#include "EngineState.h"

// The parameter setters behind the handle's operations 8 to 12 and the two beside the table. Each returns a status
// code and leaves every factor unchanged when it rejects a value.
// Real-time safe: no allocation, no locks.

// Last-value markers: the first means "never set", the second "forgotten by a percent
// setter". Both lie outside every range, so any valid value differs from them.
constexpr float neverSetValue = -10003.0f;
constexpr float forgottenValue = -10000.0f;

// Lowest pitch ratio the setters accept (-24 semitones or 25 percent); the output
// writer's step never falls below it.
constexpr float lowestPitchRatio = 0.25f;

int applyPitchSemitones (EngineState& s, float semitones);
int applyPitchPercent (EngineState& s, float percent);
int applyFormantSemitones (EngineState& s, float semitones);
int applyFormantPercent (EngineState& s, float percent);
int applySpeedPercent (EngineState& s, float percent);
// Behind setVelmarPart and setVelmarFocus (Velmar.h).
int applyPart (EngineState& s, const VelmarPart& part);
int applyFocus (EngineState& s, float lowCutHz, float highCutHz);
