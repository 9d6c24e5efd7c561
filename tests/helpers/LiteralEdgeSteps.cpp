/*
 * Reference versions of three engine steps, each reading an EngineState and changing nothing:
 * writeHop() resamples outBuff by interpolation and follows the tagged pitch, windowedFrame()
 * scatters windowed ring samples into transform order, and hopRatioSum() adds up speed over pitch
 * for one hop of tags.
 */
#include "LiteralEdgeSteps.h"

namespace LiteralEdgeSteps
{
namespace
{
// The slot just past the last written hop is the oldest one in the 2·fftSize ring. For example,
// analysisWrite 1792, hop 256 and fftSize 1024 give 2048 & 2047 = 0.
int oldestAnalysisPosition (const EngineState& s)
{
    return (s.analysisWrite + s.hopSize) & (2 * s.fftSize - 1);
}

// The tags of the positions that were oldest when the last hop was loaded.
const SampleTag& tagAt (const EngineState& s, int offset)
{
    return s.tagDataOutput[offset];
}
} // namespace

WrittenHop writeHop (const EngineState& s)
{
    WrittenHop hop;
    double position = s.outputPosition;
    float pitch = s.currentPitch;
    // Frames whose tag is not real still move the position. At pitch 1 a hop of 256 yields 256
    // frames, and at pitch 2 it yields 128.
    while (position < (double) s.hopSize)
    {
        const int i = (int) position;
        const float f = (float) (position - i);
        const SampleTag& here = tagAt (s, i);
        const SampleTag& next = tagAt (s, i + 1);
        if (here.real != 0)
            for (int ch = 0; ch < s.numChannels; ++ch)
            {
                const float* stretched = s.outBuff[ch].get();
                hop.frames.push_back (stretched[i] + (stretched[i + 1] - stretched[i]) * f);
            }
        pitch = here.pitch + (next.pitch - here.pitch) * f;
        position += pitch;
    }
    hop.endPosition = position;
    hop.endPitch = pitch;
    return hop;
}

std::vector<float> windowedFrame (const EngineState& s, int channel, bool bass)
{
    const int length = bass ? s.bassFftSize : s.fftSize;
    const float* window = (bass ? s.bassAnalysisWindow : s.fhtAnalysisWindow).get();
    const uint16_t* order = (bass ? s.bassTransform : s.mainTransform).reversedIndex();
    std::vector<float> frame ((size_t) length);
    for (int k = 0; k < length; ++k)
    {
        const float sample = s.inBuff[channel][(oldestAnalysisPosition (s) + k) & (2 * s.fftSize - 1)];
        // Sample k goes to slot order[k], so the frame leaves already in bit-reversed order.
        frame[order[k]] = sample * window[k];
    }
    return frame;
}

double hopRatioSum (const EngineState& s, int offset, bool floatQuotients)
{
    double sum = 0.0;
    for (int k = 0; k < s.hopSize; ++k)
    {
        const SampleTag& tag = tagAt (s, offset + k);
        // With floatQuotients the quotient is rounded to float before it is widened. The sum
        // itself is always a double.
        sum += floatQuotients ? (double) (tag.speed / tag.pitch) : (double) tag.speed / (double) tag.pitch;
    }
    return sum;
}
} // namespace LiteralEdgeSteps
