#include "OutputFeed.h"

#include "Parameters.h"
#include "Velmar.h"

#include <algorithm>
#include <cmath>

namespace
{
// Frames the steady writer places per round: their read positions first, then each channel.
constexpr int steadyRound = 64;

// True when every tag the writer can read this pass (positions 0 .. hopSize) is real and
// carries the same pitch: the usual hop, inside one block pushed at settled controls.
bool hopIsSteady (const EngineState& s)
{
    const SampleTag* tags = s.tagDataOutput.get();
    const float pitch = tags[0].pitch;
    for (int i = 0; i <= s.hopSize; ++i)
        if (tags[i].real == 0 || tags[i].pitch != pitch)
            return false;
    return true;
}

// The writer of a steady hop. Its pitch is the tags' pitch exactly, and every read position
// is a multiple of 2^-25 below 2^10 (a sum of pitches no finer than that, less whole hops), so
// the running double sum of the general writer is exact and equals start + k * pitch: the
// positions are taken in closed form, a run at a time, and each channel is interpolated in a
// loop of its own into a contiguous part of the ring.
void writeSteadyHop (EngineState& s)
{
    const float pitch = s.tagDataOutput[0].pitch;
    const double step = pitch;
    const double end = (double) s.hopSize;
    int index[steadyRound];
    float fraction[steadyRound];
    while (s.outputPosition < end)
    {
        const double start = s.outputPosition;
        const int room = std::min (steadyRound, EngineState::ringSize - s.outputWrite);
        int count = std::min (room, (int) std::ceil ((end - start) / step));
        // The division may round either way; the comparisons below are exact.
        while (count < room && start + count * step < end)
            ++count;
        while (count > 1 && start + (count - 1) * step >= end)
            --count;
        // At pitch 1 from a whole position every fraction is 0 and the interpolation gives the
        // sample itself (a zero may come out with the other sign): the run is a copy.
        const bool copies = pitch == 1.0f && start == std::floor (start);
        for (int k = 0; k < count && ! copies; ++k)
        {
            const double position = start + k * step;
            const int i = (int) position;
            index[k] = i;
            fraction[k] = (float) (position - i);
        }
        for (int ch = 0; ch < s.numChannels; ++ch)
        {
            const float* __restrict stretched = s.outBuff[ch].get();
            float* __restrict ring = s.outputFeed[ch].get() + s.outputWrite;
            if (copies)
                std::copy_n (stretched + (int) start, count, ring);
            else
                for (int k = 0; k < count; ++k)
                {
                    const int i = index[k];
                    ring[k] = stretched[i] + (stretched[i + 1] - stretched[i]) * fraction[k];
                }
        }
        s.outputPosition = start + count * step;
        s.outputAvailable += count;
        s.outputWrite = (s.outputWrite + count) & EngineState::ringMask;
        s.currentPitch = pitch;
    }
}

// The writer of a hop whose tags change: the pitch is interpolated between neighbouring
// tags at every step, and frames tagged not real are stepped over.
void writeChangingHop (EngineState& s)
{
    while (s.outputPosition < (double) s.hopSize)
    {
        const int i = (int) s.outputPosition;
        const float f = (float) (s.outputPosition - i);
        const SampleTag& here = s.tagDataOutput[i];
        const SampleTag& next = s.tagDataOutput[i + 1];

        if (here.real != 0)
        {
            for (int ch = 0; ch < s.numChannels; ++ch)
            {
                const float* stretched = s.outBuff[ch].get();
                s.outputFeed[ch][s.outputWrite] = stretched[i] + (stretched[i + 1] - stretched[i]) * f;
            }
            ++s.outputAvailable;
            s.outputWrite = (s.outputWrite + 1) & EngineState::ringMask;
        }

        const float pitch = here.pitch + (next.pitch - here.pitch) * f;
        s.currentPitch = pitch;
        s.outputPosition += pitch;
    }
}
} // namespace

// Real-time: must not allocate or lock.
void writeOutput (EngineState& s)
{
    if (hopIsSteady (s))
        writeSteadyHop (s);
    else
        writeChangingHop (s);
}

bool outputHasRoomForHop (const EngineState& s)
{
    const int mostFramesPerHop = (int) ((float) s.hopSize / lowestPitchRatio) + 1;
    return EngineState::ringSize - s.outputAvailable >= mostFramesPerHop;
}

// Real-time: must not allocate or lock.
int pullFrames (EngineState& s, float* dest, int frames)
{
    if (frames < 0)
        return VelmarStatus::valueOutOfRange;
    if (frames > s.outputAvailable)
        return VelmarStatus::tooManyFramesRequested;
    if (dest == nullptr && frames > 0)
        return VelmarStatus::nullSource;

    // One or two contiguous runs of the ring (across its wrap), each interleaved channel by
    // channel so that the loops need no mask.
    const int channels = s.numChannels;
    int done = 0;
    while (done < frames)
    {
        const int run = std::min (frames - done, EngineState::ringSize - s.outputRead);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* from = s.outputFeed[ch].get() + s.outputRead;
            float* to = dest + (size_t) done * channels + ch;
            for (int k = 0; k < run; ++k)
                to[(size_t) k * channels] = from[k];
        }
        done += run;
        s.outputRead = (s.outputRead + run) & EngineState::ringMask;
    }
    s.outputAvailable -= frames;
    return VelmarStatus::ok;
}
