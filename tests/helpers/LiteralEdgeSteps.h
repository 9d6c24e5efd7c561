#pragma once

#include "EngineState.h"

#include <vector>

// The engine's steps at its time-domain edges written the plain way, one sample at a time
// from the analysis ring, with no kept sums, runs or vector paths: the reference that the
// fast forms of the output writer, the windowing and the hop accounting must match bit for
// bit. Each reads the state without changing it.
namespace LiteralEdgeSteps
{
// What the output writer adds in one pass: the interleaved frames, and where the read
// position and the pitch end.
struct WrittenHop
{
    std::vector<float> frames;
    double endPosition = 0.0;
    float endPitch = 0.0f;
};

// Reads outBuff from outputPosition up to hopSize, stepping by the pitch of the material read
// (interpolated between neighbouring tags in tagDataOutput, those of the positions that were
// oldest when the last hop was loaded), keeping a frame
// only where its tag is real.
WrittenHop writeHop (const EngineState& s);

// The windowed frame of one channel, main band (N) or bass band (2N), in the band
// transform's bit-reversed order, cut from the oldest positions of the analysis ring.
std::vector<float> windowedFrame (const EngineState& s, int channel, bool bass);

// speed / pitch summed in double precision over the hop of tags in tagDataOutput that starts
// at `offset`, each quotient in float precision
// (floatQuotients) or in double.
double hopRatioSum (const EngineState& s, int offset, bool floatQuotients);
} // namespace LiteralEdgeSteps
