#include "BandStages.h"
#include "BinLanes.h"
#include "EightLanes.h"
#include "SynthesisLanes.h"

#include <algorithm>

namespace
{
// Width of the fade below the pitch band limit, in main bins.
constexpr int fadeBins = 64;
// Phasors are renormalised after this many samples of analysis or frozen steps.
constexpr int renormalisationInterval = 80000;
constexpr float renormalisationFloor = 1e-8f;

// Bins below this are synthesised: above pitch 1 the resampler would fold the top of the
// band over the output's Nyquist frequency.
int bandLimit (const EngineState& s) noexcept
{
    return s.currentPitch > 1.0f ? (int) ((float) s.numBins / s.currentPitch) : s.numBins;
}

// A skipped step only moves its onset bins' phases on: its frame is never added and the
// next step overwrites the whole buffer, so its inverse transforms would be wasted.
bool producesSound (SynthesisMode mode) noexcept
{
    return mode != SynthesisMode::skipped;
}

// Bins from nonZeroBins up have been cleared in both halves of the frame.
void inverseTransform (EngineState& s, const HartleyTransform& transform, float* frame, int nonZeroBins) noexcept
{
    transform.inverseOfLowBins (frame, nonZeroBins);
    ++s.inverseTransformCount;
}

void fadeBelowLimit (EngineState& s, int channel, int limit) noexcept
{
    const int numBins = s.numBins;
    if (limit >= numBins || limit <= fadeBins)
        return;

    // The falling half of the synthesis window, from just below 1 towards 0.
    const float* fallingHalf = s.fhtOutputWindow.get() + numBins;
    float* re = s.fhtBuff2[channel].get();
    float* im = re + numBins;
    const int first = limit - fadeBins;

    for (int m = 0; m < fadeBins; ++m)
    {
        const float g = fallingHalf[m * numBins / fadeBins];
        re[first + m] *= g;
        im[first + m] *= g;
    }
}

void synthesiseMainBand (EngineState& s, int channel, int limit, SynthesisMode mode, bool forced) noexcept
{
    const int numBins = s.numBins;
    float* frame = s.fhtBuff2[channel].get();

    synthesiseBandBins (s, mainBandLayout (s), channel, limit, mode, forced);
    weightMainBins (s, channel, limit);
    fadeBelowLimit (s, channel, limit);
    std::fill (frame + limit, frame + numBins, 0.0f);
    std::fill (frame + numBins + limit, frame + 2 * numBins, 0.0f);
    if (producesSound (mode))
        inverseTransform (s, s.mainTransform, frame, limit);
}

void synthesiseBassBand (EngineState& s, int channel, SynthesisMode mode, bool forced) noexcept
{
    synthesiseBandBins (s, bassBandLayout (s), channel, s.numBassBins, mode, forced);
    weightBassBins (s, channel);
    // The spectrum is zero beyond the bass bins, and the inverse leaves it so: clearing the
    // frame's other 2N - 2B values was a tenth of the engine's time.
    if (producesSound (mode))
    {
        s.bassTransform.inverseOfLowBinsInto (s.bassSpectrum[channel].get(), s.bassBuff3[channel].get(), s.numBassBins);
        ++s.inverseTransformCount;
    }
}

void overlapAdd (EngineState& s, int channel, bool closing) noexcept
{
    if (eightLanesAvailable())
        overlapAddOnEightLanes (s, channel, closing);
    else
        overlapAddOn<Float4> (s, channel, closing);
}
} // namespace

void synthesiseBandBins (EngineState& s, const BandLayout& band, int channel, int limit, SynthesisMode mode,
                         bool forced) noexcept
{
    if (eightLanesAvailable())
        synthesiseBandBinsOnEightLanes (s, band, channel, limit, mode, forced);
    else
        synthesiseBandBinsOn<Float4> (s, band, channel, limit, mode, forced);
}

void renormaliseBandPhasors (EngineState& s, const BandLayout& band, int count) noexcept
{
    const int imag = band.phasorImag;

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        for (auto* table : { band.outputPhase, band.inputPhase })
        {
            float* phasor = (*table)[ch].get();

            forEachBin (count,
                        [&] (auto lane, int k)
                        {
                using L = decltype (lane);
                const L re = L::load (phasor + k), im = L::load (phasor + imag + k);
                const L inverseLength = L::broadcast (1.0f)
                                        / squareRoot (re * re + im * im + L::broadcast (renormalisationFloor));
                (re * inverseLength).store (phasor + k);
                (im * inverseLength).store (phasor + imag + k);
            });
        }
    }
}

// Real-time: must not allocate or lock.
void synthesise (EngineState& s, SynthesisMode mode, bool forced)
{
    // The corrected magnitudes depend only on the last analysis and the factor; at speeds
    // below the pitch several synthesis steps follow one analysis and share them.
    if (s.formantFactor != 1.0f && (s.formantAnalysis != s.analysisCount || s.formantFactorUsed != s.formantFactor))
    {
        correctFormants (s);
        s.formantAnalysis = s.analysisCount;
        s.formantFactorUsed = s.formantFactor;
    }

    const int limit = bandLimit (s);

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        synthesiseMainBand (s, ch, limit, mode, forced);
        synthesiseBassBand (s, ch, mode, forced);
    }
    s.onsetsFresh = false;

    if (! producesSound (mode))
        return;

    for (int ch = 0; ch < s.numChannels; ++ch)
        overlapAdd (s, ch, mode == SynthesisMode::closing);
}

// Real-time: must not allocate or lock.
void renormalisePhasors (EngineState& s)
{
    s.renormalisationCounter += s.hopSize;
    if (s.renormalisationCounter <= renormalisationInterval)
        return;

    s.renormalisationCounter = 0;
    renormaliseBandPhasors (s, bassBandLayout (s), s.numBassBins);
    renormaliseBandPhasors (s, mainBandLayout (s), bandLimit (s));
}
