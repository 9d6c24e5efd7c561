#pragma once

#include "EngineState.h"

#include <memory>

// Building a ready, reset instance. Not real-time: this is where all memory is taken.

// The sizes that follow from the sample rate alone.
struct EngineSizes
{
    int fftSize;     // N
    float rateScale; // sampleRate / reference rate
    int numBassBins; // B
};

EngineSizes engineSizesFor (int sampleRate);

// Checks the rate, then the channel count, then allocates and fills every table and
// resets the instance. On success stores it in `result` and returns 0; otherwise
// `result` is empty, nothing stays allocated, and the status is -9997, -10000 or -9999.
int buildEngineState (int sampleRate, int numChannels, std::unique_ptr<EngineState>& result);
