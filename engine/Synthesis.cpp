#include "BandStages.h"
#include "BinLanes.h"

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

// Moves the accumulator on by one hop and adds both bands' new frames: the bass frame over
// all 2N positions, the main frame over the first N, where their input frames came from.
void shiftAndAdd (EngineState& s, int channel) noexcept
{
    const int n = s.fftSize, bassN = s.bassFftSize, hop = s.hopSize;
    float* out = s.outBuff[channel].get();
    const float* bass = s.bassBuff3[channel].get();
    const float* bassWindow = s.bassOutputWindow.get();
    const float* main = s.fhtBuff2[channel].get();
    const float* mainWindow = s.fhtOutputWindow.get();

    for (int j = 0; j < bassN - hop; ++j)
        out[j] = bassWindow[j] * bass[j] + out[j + hop];
    for (int j = bassN - hop; j < bassN; ++j)
        out[j] = bassWindow[j] * bass[j];
    for (int j = 0; j < n; ++j)
        out[j] += mainWindow[j] * main[j];
}

// The last frame of a group, added in place: the leading step has already moved the
// accumulator on by the output hop, so steady bins overlap four deep as at any speed and
// take no gain.
void addClosingFrame (EngineState& s, int channel) noexcept
{
    const int n = s.fftSize, bassN = s.bassFftSize;
    float* out = s.outBuff[channel].get();
    const float* bass = s.bassBuff3[channel].get();
    const float* bassWindow = s.bassOutputWindow.get();
    const float* main = s.fhtBuff2[channel].get();
    const float* mainWindow = s.fhtOutputWindow.get();

    for (int j = 0; j < bassN; ++j)
        out[j] += bassWindow[j] * bass[j];
    for (int j = 0; j < n; ++j)
        out[j] += mainWindow[j] * main[j];
}
}

void synthesiseBandBins (EngineState& s, const BandLayout& band, int channel, int limit, SynthesisMode mode,
                         bool forced) noexcept
{
    const bool formantsShifted = s.formantFactor != 1.0f;
    const float* magnitudes = (formantsShifted ? *band.formantMagnitudes : *band.magnitudes)[channel].get();
    const float* analysed = (*band.inputPhase)[channel].get();
    float* phase = (*band.outputPhase)[channel].get();
    float* dest = (*band.synthesisFrame)[channel].get();
    const int imag = band.phasorImag;
    const int destImag = band.synthesisImag;
    const uint8_t* counters = band.onsetCounters;
    // A frozen spectrum keeps turning, and a repeated frame restarts nothing: only the first
    // synthesis after an analysis sees its onsets.
    const bool onsetsCount = s.onsetsFresh && ! forced;
    const uint8_t noOnsets[4] = { 1, 1, 1, 1 };
    const bool advancing = mode == SynthesisMode::single || mode == SynthesisMode::closing;
    const float scale = s.synthesisScale;

    if (advancing)
        lockBinsToPeaks (band, channel, limit, onsetsCount);

    forEachBin (limit,
                [&] (auto lane, int k)
                {
        using L = decltype (lane);
        const L a = L::broadcast (scale) * L::load (magnitudes + k);
        L newRe = L::load (phase + k), newIm = L::load (phase + imag + k), amplitude = a;

        if (! advancing)
        {
            // Leading and skipped steps sound only their onsets; steady bins wait for the
            // closing frame and keep their phase.
            const auto onset = L::countersAreZero (onsetsCount ? counters + k : noOnsets);
            newRe = select (onset, L::load (analysed + k), newRe);
            newIm = select (onset, L::load (analysed + imag + k), newIm);
            amplitude = select (onset, a, L::broadcast (0.0f));
            newRe.store (phase + k);
            newIm.store (phase + imag + k);
        }

        (amplitude * newRe).store (dest + k);
        (amplitude * newIm).store (dest + destImag + k);
    });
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
    {
        if (mode == SynthesisMode::closing)
            addClosingFrame (s, ch);
        else
            shiftAndAdd (s, ch);
    }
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
