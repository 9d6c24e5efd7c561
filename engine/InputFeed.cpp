#include "InputFeed.h"

#include "Velmar.h"

namespace
{
int roomInInputRing (const EngineState& s) { return EngineState::ringSize - s.inputAvailable; }

void advanceInputWrite (EngineState& s) { s.inputWrite = (s.inputWrite + 1) & EngineState::ringMask; }

void writeFrame (EngineState& s, const float* frame, SampleTag tag)
{
    for (int ch = 0; ch < s.numChannels; ++ch)
        s.inputFeed[ch][s.inputWrite] = frame[ch];
    s.tagDataFeed[s.inputWrite] = tag;
    advanceInputWrite (s);
}

// Blends each frame with its mirror in the block, the weight of the frame itself moving
// from `startWeight` by `weightStep` per frame, so a change of direction has no jump.
void writeCrossfaded (EngineState& s, const float* src, int frames, float startWeight, float weightStep, SampleTag tag)
{
    const int channels = s.numChannels;
    float w = startWeight;
    for (int k = 0; k < frames; ++k)
    {
        const float* frame = src + (size_t) k * channels;
        const float* mirror = src + (size_t) (frames - 1 - k) * channels;
        for (int ch = 0; ch < channels; ++ch)
            s.inputFeed[ch][s.inputWrite] = w * frame[ch] + (1.0f - w) * mirror[ch];
        s.tagDataFeed[s.inputWrite] = tag;
        advanceInputWrite (s);
        w += weightStep;
    }
}
} // namespace

// Real-time: must not allocate or lock.
int pushFrames (EngineState& s, const float* src, int frames, int order)
{
    if (src == nullptr)
        return VelmarStatus::nullSource;
    if (frames < 0 || frames > roomInInputRing (s))
        return VelmarStatus::valueOutOfRange;
    if (order < PushOrder::forward || order > PushOrder::forwardToReverse)
        return VelmarStatus::valueOutOfRange;

    s.inputAvailable += frames;
    const SampleTag tag { s.speed, s.pitchRatio, 1 };
    const int channels = s.numChannels;

    switch (order)
    {
        case PushOrder::forward:
            for (int k = 0; k < frames; ++k)
                writeFrame (s, src + (size_t) k * channels, tag);
            break;
        case PushOrder::reverse:
            for (int k = frames - 1; k >= 0; --k)
                writeFrame (s, src + (size_t) k * channels, tag);
            break;
        case PushOrder::reverseToForward:
            if (frames > 0)
                writeCrossfaded (s, src, frames, 0.0f, 1.0f / (float) frames, tag);
            break;
        default:
            if (frames > 0)
                writeCrossfaded (s, src, frames, 1.0f, -1.0f / (float) frames, tag);
            break;
    }
    return VelmarStatus::ok;
}

// Real-time: must not allocate or lock.
bool pushSilence (EngineState& s, int frames)
{
    if (frames > roomInInputRing (s))
        return false;

    s.inputAvailable += frames;
    const SampleTag tag { s.speed, s.pitchRatio, 0 };
    for (int k = 0; k < frames; ++k)
    {
        for (int ch = 0; ch < s.numChannels; ++ch)
            s.inputFeed[ch][s.inputWrite] = 0.0f;
        s.tagDataFeed[s.inputWrite] = tag;
        advanceInputWrite (s);
    }
    return true;
}
