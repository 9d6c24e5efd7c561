#include "BandStages.h"

#include <algorithm>
#include <cmath>

// The part: each bin's place between the speakers is read from the two channels' analysed
// spectra (the frequency-domain upmix estimate of Avendano and Jot): with constant-power
// panning at position p a single source gives the energy balance
// (|R|^2 - |L|^2) / (|R|^2 + |L|^2) = sin (p pi / 2), and channels in phase. A soft window
// around the chosen place weighs each bin. The energies that the estimate is made of are
// smoothed across neighbouring bins and from one analysis to the next, weighted by energy, so
// that a bin whose estimate would waver between two sources follows the stronger one and what
// remains keeps steady partials instead of flickering bins ("musical noise"). Both channels take
// the same gain: sources keep their place.
namespace
{
// Smallest magnitude a masked bin keeps: the unmasked floor (Analysis.cpp), sqrt (1e-30), so the
// formant envelope's logarithm stays finite.
constexpr float maskedMagnitudeFloor = 1e-15f;
// Keeps the balance of a silent bin finite (it reads as the centre).
constexpr float balanceFloor = 1e-30f;
// Share of each new analysis in the smoothed statistics: with hops of 5.8 ms at 44.1 kHz they
// follow within about three hops (17 ms), fast enough for a sung syllable, slow enough that a
// bin whose estimate wavers between two sources does not flicker. Being energies, a loud new
// note takes its bins over at once.
constexpr float newStatisticsShare = 0.5f;
// Phase agreement (the cosine of the channels' phase difference, plus the balance's size, which
// stands in for it where one channel is silent) from which a bin counts as placed between the
// speakers; below it the weight falls linearly to 0 at none: out-of-phase or diffuse content
// sits at no position.
constexpr float inPhaseCosine = 0.5f;

constexpr float halfPi = 1.5707963f;

// The soft window on the balance scale, from the place and half-width on the panning scale:
// its centre and the reciprocals of its two half-widths (0 where a side lies beyond the edge).
struct PartWindow
{
    float centre, inverseBelow, inverseAbove;
    bool keepInside; // true: keep the window, remove the rest; false: remove the window
};

float balanceOf (float panPosition) noexcept
{
    return std::sin (std::clamp (panPosition, -1.0f, 1.0f) * halfPi);
}

PartWindow windowFor (const VelmarPart& part) noexcept
{
    const float place = part.part == PartChoice::position ? part.position : 0.0f;
    const float centre = balanceOf (place);
    const float below = centre - balanceOf (place - part.width);
    const float above = balanceOf (place + part.width) - centre;
    return { centre, below > 0.0f ? 1.0f / below : 0.0f, above > 0.0f ? 1.0f / above : 0.0f,
             part.part != PartChoice::sides };
}

// 1 at the window's centre, falling smoothly ((1 - y^2)^2) to 0 at its edges. A window that
// removes is flat over its inner half (y runs over the outer half only), so that a source whose
// bins other sources pull a little off its place still goes whole; a window that keeps is the
// plain bell, so that what sits near it stays out (measured on a four-source song: the flat top
// takes the centre voice 2.6 dB further down and costs "centre" 0.09 of the oracle's SIR gain).
float windowWeight (const PartWindow& window, float balance) noexcept
{
    const float distance = balance - window.centre;
    const float x = std::min (1.0f, std::abs (distance) * (distance < 0.0f ? window.inverseBelow : window.inverseAbove));
    const float y = window.keepInside ? x : std::max (0.0f, 2.0f * x - 1.0f);
    const float inside = 1.0f - y * y;
    return inside * inside;
}

// Each bin's energies over three bins (1/4, 1/2, 1/4; the edges repeat), moved into the band's
// running statistics; from them, each bin's gain for the part: 1 outside the band, 1 - amount
// where it is removed.
void measureGains (EngineState& s, const BandLayout& band, float* gain) noexcept
{
    const int numBins = band.numBins;
    const PartWindow window = windowFor (s.part);
    const float amount = s.part.amount;
    const float* left = (*band.magnitudes)[0].get();
    const float* right = (*band.magnitudes)[1].get();
    const float* phasorLeft = (*band.phasors)[0].get();
    const float* phasorRight = (*band.phasors)[1].get();
    const int imag = band.phasorImag;
    float* energyLeft = band.partStatistics;
    float* energyRight = energyLeft + band.statisticsStride;
    float* cross = energyRight + band.statisticsStride;

    const int first = std::clamp ((int) std::ceil (s.part.bandLowHz / band.binHz), 0, numBins);
    const int end = std::clamp ((int) std::floor (s.part.bandHighHz / band.binHz) + 1, first, numBins);
    std::fill (gain, gain + first, 1.0f);
    std::fill (gain + end, gain + numBins, 1.0f);

    // The cross term Re (L conj R) = |L| |R| cos (phase difference), per bin.
    const auto crossAt = [&] (int k)
    { return left[k] * right[k] * (phasorLeft[k] * phasorRight[k] + phasorLeft[imag + k] * phasorRight[imag + k]); };
    const auto smoothed = [&] (const auto& valueAt, int k)
    { return 0.25f * (valueAt (std::max (k - 1, 0)) + valueAt (std::min (k + 1, numBins - 1))) + 0.5f * valueAt (k); };
    const auto leftAt = [&] (int k) { return left[k] * left[k]; };
    const auto rightAt = [&] (int k) { return right[k] * right[k]; };

    for (int k = first; k < end; ++k)
    {
        energyLeft[k] += newStatisticsShare * (smoothed (leftAt, k) - energyLeft[k]);
        energyRight[k] += newStatisticsShare * (smoothed (rightAt, k) - energyRight[k]);
        cross[k] += newStatisticsShare * (smoothed (crossAt, k) - cross[k]);

        const float total = energyRight[k] + energyLeft[k] + balanceFloor;
        const float balance = (energyRight[k] - energyLeft[k]) / total;
        // The cosine of the channels' phase difference, weighted by energy; where one channel is
        // (nearly) silent it says nothing, and the balance alone places the bin at that side.
        const float agreement = 2.0f * cross[k] / total;
        const float placed = std::clamp ((agreement + std::abs (balance)) / inPhaseCosine, 0.0f, 1.0f);
        const float inWindow = placed * windowWeight (window, balance);
        const float removed = window.keepInside ? 1.0f - inWindow : inWindow;
        gain[k] = 1.0f - amount * removed;
    }
}

// Two-pole (12 dB per octave) Butterworth magnitudes: a gentle cut that leaves the band's
// middle as it is.
float focusGainAt (float hz, float lowCutHz, float highCutHz) noexcept
{
    float gain = 1.0f;
    if (lowCutHz > 0.0f)
    {
        const float r = hz / lowCutHz, r2 = r * r;
        gain *= r2 / std::sqrt (1.0f + r2 * r2);
    }
    if (highCutHz < VelmarLimits::highestBandHz)
    {
        const float r = hz / highCutHz;
        gain /= std::sqrt (1.0f + r * r * r * r);
    }
    return gain;
}

void fillFocusGains (const EngineState& s, const BandLayout& band) noexcept
{
    for (int k = 0; k < band.numBins; ++k)
        band.partFocusGain[k] = focusGainAt ((float) k * band.binHz, s.focusLowHz, s.focusHighHz);
}

bool focusIsOn (const EngineState& s) noexcept
{
    return s.focusLowHz > 0.0f || s.focusHighHz < VelmarLimits::highestBandHz;
}

bool partIsOn (const EngineState& s) noexcept
{
    return s.part.part != PartChoice::all && s.numChannels == 2;
}
} // namespace

// Real-time: must not allocate or lock.
void preparePartMask (EngineState& s) noexcept
{
    const bool partOn = partIsOn (s);
    if (! partOn && ! focusIsOn (s))
    {
        s.partStatisticsHeld = false;
        s.partMasked = false;
        return;
    }
    s.partMasked = partOn;
    if (partOn && ! s.partStatisticsHeld)
        std::fill (s.partStatistics.get(), s.partStatistics.get() + 3 * (s.numBins + s.numBassBins), 0.0f);
    s.partStatisticsHeld = partOn;
    if (s.focusGainsStale)
    {
        fillFocusGains (s, mainBandLayout (s));
        fillFocusGains (s, bassBandLayout (s));
        s.focusGainsStale = false;
    }
}

// Real-time: must not allocate or lock.
void maskPart (EngineState& s, const BandLayout& band) noexcept
{
    const bool partOn = partIsOn (s);
    if (! partOn && ! focusIsOn (s))
        return;

    const int numBins = band.numBins;
    float* gain = s.partGain.get();
    if (partOn)
        measureGains (s, band, gain);
    else
        std::fill (gain, gain + numBins, 1.0f);
    // The formant envelope is read from the main band's magnitudes before the mask.
    if (partOn && band.magnitudes == &s.fhtMagn)
        for (int ch = 0; ch < s.numChannels; ++ch)
            std::copy_n (s.fhtMagn[ch].get(), numBins, s.partWholeMagnitudes[ch].get());

    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        float* magnitudes = (*band.magnitudes)[ch].get();
        for (int k = 0; k < numBins; ++k)
            magnitudes[k] = std::max (maskedMagnitudeFloor, magnitudes[k] * gain[k] * band.partFocusGain[k]);
    }
}
