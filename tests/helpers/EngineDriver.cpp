/*
 * Drives one engine handle the way a caller must. step pushes exactly the frames getFramesNeeded
 * asks for, processes once and appends what is ready; processAll repeats step until the input
 * cannot cover a request, then pushes the rest and flushes; processInBlocks pushes fixed-size
 * blocks instead. Output is interleaved, numChannels floats per frame, and always appended after
 * what the vector already holds.
 */
#include "EngineDriver.h"

#include <algorithm>
#include <stdexcept>
#include <string>

EngineDriver::EngineDriver (int sampleRate, int channels)
    : numChannels (channels)
{
    // A failed create throws, so no driver exists to call the engine through a bad handle.
    const int status = createVelmar (&handle, sampleRate, numChannels);
    if (status != VelmarStatus::ok)
        throw std::runtime_error ("createVelmar failed: " + std::to_string (status));
}

EngineDriver::~EngineDriver()
{
    destroyVelmar (&handle);
}

void EngineDriver::pullInto (std::vector<float>& output)
{
    const int available = handle->getOutputAvailable();
    const size_t oldSize = output.size();
    // Grows by whole frames before pulling so pullOutput writes behind the old samples: 1000
    // floats held, 512 frames ready, 2 channels gives 2024.
    output.resize (oldSize + (size_t) available * (size_t) numChannels);
    handle->pullOutput (output.data() + oldSize, available);
}

bool EngineDriver::step (const std::vector<float>& input, size_t& position, std::vector<float>& output)
{
    const int needed = handle->getFramesNeeded();
    // Whole frames only: 1001 floats left with 2 channels counts as 500 frames.
    const size_t remainingFrames = (input.size() - position) / (size_t) numChannels;
    if ((size_t) needed > remainingFrames)
        return false;

    // 0 means the engine already holds what its next hop needs (a process call stops after
    // a bounded number of hops); it then runs on without new input.
    if (needed > 0)
        handle->pushInput (input.data() + position, needed, PushOrder::forward);
    else if (handle->instance->frozen)
        return false;
    // position advances only by the frames pushed; a request of 0 leaves it where it was.
    position += (size_t) needed * (size_t) numChannels;
    handle->process();
    pullInto (output);
    return true;
}

std::vector<float> EngineDriver::processAll (const std::vector<float>& input)
{
    std::vector<float> output;
    size_t position = 0;
    while (step (input, position, output))
    {
    }

    // The frames that fell short of the last request are pushed before the flush, so no input is
    // dropped; this may be 0.
    const int rest = (int) ((input.size() - position) / (size_t) numChannels);
    handle->pushInput (input.data() + position, rest, PushOrder::forward);
    handle->flush();
    pullInto (output);
    return output;
}

std::vector<float> EngineDriver::processInBlocks (const std::vector<float>& input, int blockFrames)
{
    std::vector<float> output;
    const int frames = (int) (input.size() / (size_t) numChannels);

    // The last block is shorter: 1000 frames in blocks of 256 ends with one of 232.
    for (int position = 0; position < frames; position += blockFrames)
    {
        handle->pushInput (input.data() + (size_t) position * (size_t) numChannels,
                           std::min (blockFrames, frames - position), PushOrder::forward);

        // 0 frames needed: the input held covers the next hop, so process runs on.
        do
        {
            // process runs at least once after every push, even when the engine still needs more
            // frames.
            handle->process();
            pullInto (output);
        } while (handle->getFramesNeeded() == 0);
    }

    // flush runs once at the end, and its output is pulled like any other.
    handle->flush();
    pullInto (output);
    return output;
}
