#include "OutputFeed.h"

#include "Parameters.h"
#include "Velmar.h"

// Real-time: must not allocate or lock.
void writeOutput (EngineState& s)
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

    for (int k = 0; k < frames; ++k)
    {
        for (int ch = 0; ch < s.numChannels; ++ch)
            *dest++ = s.outputFeed[ch][s.outputRead];
        s.outputRead = (s.outputRead + 1) & EngineState::ringMask;
    }
    s.outputAvailable -= frames;
    return VelmarStatus::ok;
}
