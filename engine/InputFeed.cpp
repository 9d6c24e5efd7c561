#include "InputFeed.h"

#include "Velmar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int roomInInputRing (const EngineState& s)
{
    return EngineState::ringSize - s.inputAvailable;
}

// What the engine takes of one input sample: NaN and +/-inf become 0, so that one bad
// sample cannot poison the running spectra; a finite sample beyond the bound is held at
// it (VelmarLimits::maxInputMagnitude). Written without branches so the loops vectorise.
inline float boundedSample (float x) noexcept
{
    constexpr float bound = VelmarLimits::maxInputMagnitude;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float magnitude = std::fabs (x);
    const float held = magnitude < infinity ? std::copysign (bound, x) : 0.0f;
    // NaN fails both comparisons and ends as 0.
    return magnitude <= bound ? x : held;
}

// Calls run (ringIndex, frameOffset, length) for the one or two contiguous runs of the
// input ring that `frames` frames from inputWrite occupy, then advances inputWrite. Each
// run is written channel by channel (planar) with its tags, so the loops need no mask.
template <typename Run>
void writeRuns (EngineState& s, int frames, Run&& run)
{
    const int first = std::min (frames, EngineState::ringSize - s.inputWrite);
    run (s.inputWrite, 0, first);
    if (first < frames)
        run (0, first, frames - first);
    s.inputWrite = (s.inputWrite + frames) & EngineState::ringMask;
}

// Frame k of the block lands at the k-th free position: forward order.
void writeForward (EngineState& s, const float* src, int frames, SampleTag tag)
{
    const int channels = s.numChannels;
    writeRuns (s, frames,
               [&] (int at, int offset, int length)
               {
        for (int ch = 0; ch < channels; ++ch)
        {
            float* dest = s.inputFeed[ch].get() + at;
            const float* from = src + (size_t) offset * channels + ch;
            for (int k = 0; k < length; ++k)
                dest[k] = boundedSample (from[(size_t) k * channels]);
        }
        std::fill_n (s.tagDataFeed.get() + at, length, tag);
    });
}

// The block's last frame first; within a frame the channel order stays.
void writeReversed (EngineState& s, const float* src, int frames, SampleTag tag)
{
    const int channels = s.numChannels;
    writeRuns (s, frames,
               [&] (int at, int offset, int length)
               {
        for (int ch = 0; ch < channels; ++ch)
        {
            float* dest = s.inputFeed[ch].get() + at;
            const float* from = src + (size_t) (frames - 1 - offset) * channels + ch;
            for (int k = 0; k < length; ++k)
                dest[k] = boundedSample (from[-(ptrdiff_t) k * channels]);
        }
        std::fill_n (s.tagDataFeed.get() + at, length, tag);
    });
}

// Blends each frame with its mirror in the block, the weight of the frame itself moving
// from `startWeight` by `weightStep` per frame (a single-precision running sum), so a
// change of direction has no jump.
void writeCrossfaded (EngineState& s, const float* src, int frames, float startWeight, float weightStep, SampleTag tag)
{
    const int channels = s.numChannels;
    float w = startWeight;
    writeRuns (s, frames,
               [&] (int at, int offset, int length)
               {
        float runStart = w;
        for (int ch = 0; ch < channels; ++ch)
        {
            float* dest = s.inputFeed[ch].get() + at;
            float weight = runStart;
            for (int k = 0; k < length; ++k)
            {
                const int frame = offset + k;
                const float here = boundedSample (src[(size_t) frame * channels + ch]);
                const float mirror = boundedSample (src[(size_t) (frames - 1 - frame) * channels + ch]);
                dest[k] = weight * here + (1.0f - weight) * mirror;
                weight += weightStep;
            }
            w = weight;
        }
        std::fill_n (s.tagDataFeed.get() + at, length, tag);
    });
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

    switch (order)
    {
        case PushOrder::forward: writeForward (s, src, frames, tag); break;
        case PushOrder::reverse: writeReversed (s, src, frames, tag); break;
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
    writeRuns (s, frames,
               [&] (int at, int, int length)
               {
        for (int ch = 0; ch < s.numChannels; ++ch)
            std::fill_n (s.inputFeed[ch].get() + at, length, 0.0f);
        std::fill_n (s.tagDataFeed.get() + at, length, tag);
    });
    return true;
}
