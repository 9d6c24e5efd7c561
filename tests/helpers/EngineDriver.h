#pragma once

#include "EngineState.h"
#include "Velmar.h"

#include <memory>
#include <vector>

// Owns one engine instance and drives it the way a caller must: push exactly the frames
// that getFramesNeeded asks for, process, pull what is ready; flush at the end.
class EngineDriver
{
public:
    EngineDriver (int sampleRate, int numChannels);
    ~EngineDriver();

    EngineDriver (const EngineDriver&) = delete;
    EngineDriver& operator= (const EngineDriver&) = delete;

    Velmar& engine() { return *handle; }
    EngineState& state() { return *handle->instance; }

    // Runs the whole interleaved input through and returns every output frame, flushed.
    std::vector<float> processAll (const std::vector<float>& input);

    // Runs the whole interleaved input through in blocks of blockFrames, as a caller with a fixed
    // block size does (processing while the input held covers the next hop), flushed.
    std::vector<float> processInBlocks (const std::vector<float>& input, int blockFrames);

    // Pushes what the engine asks for (taken from input at `position`, which advances) and
    // processes once; the output is appended to `output`. Returns false when the input
    // cannot cover the request.
    bool step (const std::vector<float>& input, size_t& position, std::vector<float>& output);

private:
    void pullInto (std::vector<float>& output);

    Velmar* handle = nullptr;
    int numChannels;
};
