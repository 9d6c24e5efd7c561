#include "BandStages.h"

#include <algorithm>
#include <cmath>

// The part: each bin's place between the speakers is read from the two channels' analysed
// spectra (the frequency-domain upmix estimate of Avendano and Jot): with constant-power
// panning at position p a single source gives the energy balance
// (|R|^2 - |L|^2) / (|R|^2 + |L|^2) = sin (p pi / 2), and channels in phase. A soft window
// around the chosen place weighs each bin. The energies that the estimate is made of are
// smoothed from one analysis to the next, weighted by energy, so that a bin whose estimate would
// waver between two sources follows the stronger one and what remains keeps steady partials
// instead of flickering bins ("musical noise"). They are not smoothed across neighbouring bins:
// on a four-source song that let each side source's bins pull the voice's neighbours off the
// centre (without it "sides" takes the centre voice 1.7 dB further down, from -12.5 to -14.2 dB,
// and the guitar beside it loses 0.9 dB instead of 1.1). Both channels take the same gain:
// sources keep their place.
namespace
{
// Smallest magnitude a masked bin keeps: the unmasked floor (AnalysisLanes.h), sqrt (1e-30), so the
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

// The window's weight is 1 at its centre, falling smoothly ((1 - y^2)^2) to 0 at its edges. A
// window that removes is flat over its inner half (y runs over the outer half only), so that a
// source whose bins other sources pull a little off its place still goes whole; a window that
// keeps is the plain bell, so that what sits near it stays out (measured on a four-source song:
// the flat top takes the centre voice 2.6 dB further down and costs "centre" 0.09 of the
// oracle's SIR gain). gainsFromStatistics works it out for each bin.

// The per-bin loops are written without branches over contiguous arrays so that the compiler
// vectorises them; on x86-64 each is also built for AVX2 and chosen at load time. Not under the
// thread sanitizer: it instruments the resolver that chooses, which runs before the sanitizer is
// ready, and every program of that build died as it loaded.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
#define VELMAR_PART_LOOP __attribute__ ((target_clones ("avx2", "default")))
#else
#define VELMAR_PART_LOOP
#endif

// One channel pair's analysis as the estimate reads it, bin by bin, and the band's running
// statistics and gains.
struct GainRun
{
    const float* left;
    const float* right;
    const float* phasorLeft;
    const float* phasorRight;
    int imag; // imaginary parts' offset in the phasors
    float* energyLeft;
    float* energyRight;
    float* cross;
    float* gain;
};

// The running statistics and the gain of bins [first, end).
VELMAR_PART_LOOP void gainsFromStatistics (const GainRun& run, const PartWindow& window, float amount, int first,
                                           int end) noexcept
{
    const float* __restrict left = run.left;
    const float* __restrict right = run.right;
    const float* __restrict realLeft = run.phasorLeft;
    const float* __restrict realRight = run.phasorRight;
    const float* __restrict imagLeft = run.phasorLeft + run.imag;
    const float* __restrict imagRight = run.phasorRight + run.imag;
    float* __restrict energyLeft = run.energyLeft;
    float* __restrict energyRight = run.energyRight;
    float* __restrict cross = run.cross;
    float* __restrict gain = run.gain;
    // The window's y, as one expression for both kinds of window: x itself, or 2x - 1 (at 0
    // or above) for the flat-topped window that removes.
    const float yScale = window.keepInside ? 1.0f : 2.0f, yOffset = window.keepInside ? 0.0f : 1.0f;
    // The share of a bin kept: inWindow where the window keeps, 1 - inWindow where it removes.
    const float keptBase = window.keepInside ? 0.0f : 1.0f, keptSign = window.keepInside ? 1.0f : -1.0f;

    for (int k = first; k < end; ++k)
    {
        // The cross term Re (L conj R) = |L| |R| cos (phase difference).
        const float crossNow = left[k] * right[k] * (realLeft[k] * realRight[k] + imagLeft[k] * imagRight[k]);
        const float l = energyLeft[k] + newStatisticsShare * (left[k] * left[k] - energyLeft[k]);
        const float r = energyRight[k] + newStatisticsShare * (right[k] * right[k] - energyRight[k]);
        const float c = cross[k] + newStatisticsShare * (crossNow - cross[k]);
        energyLeft[k] = l;
        energyRight[k] = r;
        cross[k] = c;

        const float inverseTotal = 1.0f / (r + l + balanceFloor);
        const float balance = (r - l) * inverseTotal;
        // The cosine of the channels' phase difference, weighted by energy; where one channel is
        // (nearly) silent it says nothing, and the balance alone places the bin at that side.
        const float agreement = 2.0f * c * inverseTotal;
        const float placed = std::min (1.0f, std::max (0.0f, (agreement + std::abs (balance)) / inPhaseCosine));

        const float distance = balance - window.centre;
        const float inverseHalfWidth = distance < 0.0f ? window.inverseBelow : window.inverseAbove;
        const float x = std::min (1.0f, std::abs (distance) * inverseHalfWidth);
        const float y = std::max (0.0f, yScale * x - yOffset);
        const float inside = 1.0f - y * y;
        const float kept = keptBase + keptSign * placed * inside * inside;
        // The kept share squared: a bin two sources share goes further towards the one that
        // holds more of it (on the four-source song, "sides" takes the voice 0.7 dB further down,
        // to -14.9 dB, and with the bins unsmoothed "centre" reaches 0.82 of the oracle's gain
        // instead of 0.68). The amount scales what is taken: at 50 % what is removed is halved.
        gain[k] = 1.0f - amount * (1.0f - kept * kept);
    }
}

// Each bin's statistics and its gain for the part: 1 outside the band, 1 - amount where it is
// removed. Returns the band's bins [first, end) in which the part acts.
std::pair<int, int> measureGains (EngineState& s, const BandLayout& band, float* gain) noexcept
{
    const int numBins = band.numBins;
    const int first = std::clamp ((int) std::ceil (s.part.bandLowHz / band.binHz), 0, numBins);
    const int end = std::clamp ((int) std::floor (s.part.bandHighHz / band.binHz) + 1, first, numBins);
    std::fill (gain, gain + first, 1.0f);
    std::fill (gain + end, gain + numBins, 1.0f);

    float* energyLeft = band.partStatistics;
    float* energyRight = energyLeft + band.statisticsStride;
    float* cross = energyRight + band.statisticsStride;
    const GainRun run { (*band.magnitudes)[0].get(),
                        (*band.magnitudes)[1].get(),
                        (*band.phasors)[0].get(),
                        (*band.phasors)[1].get(),
                        band.phasorImag,
                        energyLeft,
                        energyRight,
                        cross,
                        gain };
    gainsFromStatistics (run, windowFor (s.part), s.part.amount, first, end);
    return { first, end };
}

// Each magnitude of bins [from, to) times its gains, never below the masked floor.
VELMAR_PART_LOOP void applyGains (float* __restrict magnitudes, const float* __restrict gain,
                                  const float* __restrict focusGain, int from, int to) noexcept
{
    for (int k = from; k < to; ++k)
        magnitudes[k] = std::max (maskedMagnitudeFloor, magnitudes[k] * gain[k] * focusGain[k]);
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
    // Where the focus is off, bins outside the part's band keep their magnitudes as they are
    // (gain 1, and the analysis never leaves one below the floor): only the band is masked.
    auto [from, to] = partOn ? measureGains (s, band, gain) : std::pair<int, int> (0, numBins);
    if (! partOn)
        std::fill (gain, gain + numBins, 1.0f);
    if (focusIsOn (s))
        from = 0, to = numBins;
    // The formant envelope is read from the main band's magnitudes before the mask.
    if (partOn && band.magnitudes == &s.fhtMagn)
        for (int ch = 0; ch < s.numChannels; ++ch)
            std::copy_n (s.fhtMagn[ch].get(), numBins, s.partWholeMagnitudes[ch].get());

    for (int ch = 0; ch < s.numChannels; ++ch)
        applyGains ((*band.magnitudes)[ch].get(), gain, band.partFocusGain, from, to);
}
