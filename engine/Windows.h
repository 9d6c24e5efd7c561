#pragma once

#include "EngineState.h"

// Analysis and synthesis windows of both bands, built once at creation.

// w[i] = sin(i * pi / (length - 1)): zero at both ends, peak 1 in the middle.
void fillSineWindow (float* window, int length);

// The main band's two windows (length N) and the bass band's two (length 2N).
void fillWindows (EngineState& s);

// Scales the bass synthesis window so that the eight-deep bass overlap-add matches the
// four-deep main-band gain; a steady signal then passes both bands at about unity.
void normaliseBassOutputWindow (EngineState& s);

// 2 / (overlap * N): undoes the transform pair's factor N and the window overlap.
float synthesisScaleFor (int fftSize, float overlap);
