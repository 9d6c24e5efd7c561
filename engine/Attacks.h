#pragma once

#include "EngineState.h"

// Sharp attacks in the input, found in the time domain as each hop enters the analysis ring.
// Slowed down, a frame that several output hops repeat would sound an attack once per hop
// and, where the repeats outlast the output window, again a window later: so the scheduler
// holds the frame before the attack until the attack is due at its stretched time, then lets
// the frames that hold it pass one analysis per output hop (as at speed 1) and stretches the
// rest afterwards. Real-time: nothing here allocates or locks.

// Where in the newest hop of the analysis ring a sharp attack begins (samples from the hop's
// start), or -1: the energy of the first differences (the top of the spectrum, where attacks
// stand out from held notes) of one block rising past attackRise times that of the hops before.
int findAttack (const EngineState& s) noexcept;

// Keeps the newest hop's first-difference energy as the level the next hops are compared with.
// Runs once for every hop analysed.
void rememberNewestHop (EngineState& s) noexcept;

// Output hops to hold the frame before an attack that begins `offset` samples into the newest
// hop, at `ratio` input per stretched sample: the frames that contain it would otherwise place
// it (1 / ratio - 1) times its distance from the frames' anchor too early, less what the input
// already owed has moved the stretch on.
int attackHoldHops (const EngineState& s, int offset, float ratio) noexcept;

// Output hops that take one analysis each once the hold ends: until the attack has left the
// bass band's window, the longest.
int attackLockstepHops (const EngineState& s) noexcept;
