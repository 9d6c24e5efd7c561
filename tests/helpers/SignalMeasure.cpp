/*
 * Computes spectra and spectral measures of mono float signals in double precision, on top of one
 * in-place radix-2 FFT. magnitudeSpectrum applies a Hann window to a stretch, zero-pads it and
 * returns the magnitudes of the non-negative frequencies. peakFrequency, envelopeScale and
 * harmonicLevelDb each size their FFT as a multiple of the stretch length rounded up to a power of
 * two, then read that spectrum. harmonicLevels turns a spectrum into one level per harmonic of a
 * given fundamental, and both the envelope and the harmonic-level measures use it. signalToNoiseDb
 * and rms work on the samples directly.
 */
#include "SignalMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Iterative radix-2 transform with the forward sign, e^(-i·2π/len). n must be a power of two. It
// first moves the elements into bit-reversed index order, then runs butterfly passes of doubling
// length over the array.
void fftInPlace (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // j holds the bit-reversed counterpart of i. Adding one to a reversed number clears its
        // leading set bits from the top and sets the first clear one. Example for n = 8: i = 1
        // gives j = 4, i = 2 gives j = 2 and i = 3 gives j = 6.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges each pair once; swapping again at the mirror index
        // would undo it.
        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        // step is the twiddle factor for this block length, and w runs through its powers for k
        // within each block.
        const std::complex<double> step = std::polar (1.0, -twoPi / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k)
            {
                // Joins two half-size transforms: the top half gets a + w·b and the bottom half
                // gets a − w·b.
                const auto a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

// Smallest power of two not below n, and 1 for any n up to 1. Example: 3000 gives 4096.
int nextPowerOfTwo (int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The tiny offset turns a zero magnitude into a large but finite negative log (about −690), so the
// parabola fit stays finite.
double logOf (double magnitude)
{
    return std::log (magnitude + 1e-300);
}

// Offset in bins (within +-0.5) of the vertex of the parabola through three log levels.
double parabolicOffset (double left, double centre, double right)
{
    // A zero denominator means the three levels lie on a line, and the vertex is then taken at the
    // centre bin. Example: levels 0, 1 and 0.5 give a denominator of −1.5 and an offset of +0.167
    // toward the right bin.
    const double denominator = left - 2.0 * centre + right;
    return denominator == 0.0 ? 0.0 : 0.5 * (left - right) / denominator;
}

// Magnitude of the strongest bin within a quarter fundamental of each harmonic h = 1, 2, ...
std::vector<double> harmonicLevels (const std::vector<double>& spectrum, double binHz, double f0, double highHz)
{
    std::vector<double> levels { 0.0 }; // index 0: no harmonic
    // The loop runs while h·f0 stays at or below highHz, so levels holds harmonics 1 to
    // floor(highHz / f0) after the empty slot 0.
    for (int h = 1; h * f0 <= highHz; ++h)
    {
        // The scan covers bins from (h − 0.25)·f0 to (h + 0.25)·f0, widened by one bin at the top,
        // and is clipped to bin 1 and the last bin. Example with f0 = 100 Hz and binHz = 10: h = 2
        // scans bins 17 to 23.
        const int lo = std::max (1, (int) ((h - 0.25) * f0 / binHz));
        const int hi = std::min ((int) spectrum.size() - 1, (int) ((h + 0.25) * f0 / binHz) + 1);
        double best = 0.0;
        for (int b = lo; b <= hi; ++b)
            best = std::max (best, spectrum[(size_t) b]);
        levels.push_back (best);
    }
    return levels;
}
}

namespace SignalMeasure
{
std::vector<double> magnitudeSpectrum (const std::vector<float>& signal, int start, int length, int fftSize)
{
    if (start < 0 || length <= 0 || (size_t) (start + length) > signal.size() || fftSize < length)
        throw std::invalid_argument ("spectrum range outside the signal");

    // Elements from length to fftSize stay zero; they are the zero padding.
    std::vector<std::complex<double>> x ((size_t) fftSize);
    for (int i = 0; i < length; ++i)
    {
        // Periodic Hann window over length samples: 0 at i = 0 and 1 at i = length / 2.
        const double hann = 0.5 - 0.5 * std::cos (twoPi * i / length);
        x[(size_t) i] = hann * signal[(size_t) (start + i)];
    }
    fftInPlace (x);

    // The spectrum of a real input mirrors its lower half, so bins 0 to fftSize / 2 are enough.
    std::vector<double> magnitudes ((size_t) fftSize / 2 + 1);
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::abs (x[k]);
    return magnitudes;
}

double peakFrequency (const std::vector<float>& signal, double sampleRate, int start, int length, double lowHz,
                      double highHz)
{
    // Example: length 3000 at 48 kHz gives fftSize 16384 and binHz of about 2.93.
    const int fftSize = 4 * nextPowerOfTwo (length);
    const auto spectrum = magnitudeSpectrum (signal, start, length, fftSize);
    const double binHz = sampleRate / fftSize;
    const int lo = std::max (1, (int) (lowHz / binHz));
    // lo starts at 1 and hi stops one bin before the end, so best − 1 and best + 1 both exist for
    // the parabola.
    const int hi = std::min ((int) spectrum.size() - 2, (int) (highHz / binHz));

    int best = lo;
    for (int b = lo; b <= hi; ++b)
        if (spectrum[(size_t) b] > spectrum[(size_t) best])
            best = b;

    const double offset = parabolicOffset (logOf (spectrum[(size_t) best - 1]), logOf (spectrum[(size_t) best]),
                                           logOf (spectrum[(size_t) best + 1]));
    // Example: best bin 100 with offset 0.2 and binHz 2.93 gives about 293.6 Hz.
    return (best + offset) * binHz;
}

double envelopeScale (const std::vector<float>& original, double originalF0, const std::vector<float>& shifted,
                      double shiftedF0, double sampleRate, int start, int length, double lowHz, double highHz)
{
    constexpr double minScale = 0.4, maxScale = 2.5;
    const int fftSize = 2 * nextPowerOfTwo (length);
    const double binHz = sampleRate / fftSize;

    // Level in dB at frequency f, joining the harmonics' levels by straight lines.
    const auto envelopeOf = [&] (const std::vector<float>& signal, double f0)
    {
        const auto spectrum = magnitudeSpectrum (signal, start, length, fftSize);
        // Harmonics are read up to maxScale · highHz plus two fundamentals. The output envelope is
        // probed at up to 2.5 times highHz, and the interpolation also needs the harmonic above
        // that point.
        auto levels = harmonicLevels (spectrum, binHz, f0, maxScale * highHz + 2.0 * f0);
        for (auto& l : levels)
            l = 20.0 * std::log10 (l + 1e-12);
        return [levels, f0] (double f)
        {
            // h is the fractional harmonic number, clamped between the first harmonic and just
            // below the last so that i + 1 stays in range. Example: f0 = 200 and f = 450 give h =
            // 2.25, a quarter of the way from harmonic 2 to harmonic 3.
            const double h = std::clamp (f / f0, 1.0, (double) levels.size() - 1.001);
            const auto i = (size_t) h;
            return levels[i] + (levels[i + 1] - levels[i]) * (h - (double) i);
            };
    };

    const auto before = envelopeOf (original, originalF0);
    const auto after = envelopeOf (shifted, shiftedF0);
    constexpr double stepHz = 5.0;

    double bestScale = 1.0, bestError = 1e300;
    // Brute-force search over about 2100 scales. The comparison is strict, so on a tie the
    // smallest scale wins.
    for (double scale = minScale; scale <= maxScale; scale += 0.001)
    {
        double sum = 0.0, sumSquares = 0.0;
        int count = 0;
        for (double f = lowHz; f <= highHz; f += stepHz, ++count)
        {
            const double d = after (scale * f) - before (f);
            sum += d;
            sumSquares += d * d;
        }
        // Variance of the dB differences. Example: differences 3, 3, 3 give an error of 0 however
        // loud the output is, while 2 and 4 give an error of 1.
        const double error = sumSquares / count - (sum / count) * (sum / count);
        if (error < bestError)
        {
            bestError = error;
            bestScale = scale;
        }
    }
    return bestScale;
}

double harmonicLevelDb (const std::vector<float>& signal, double sampleRate, int start, int length, double f0,
                        double frequency, double highHz)
{
    const int fftSize = 2 * nextPowerOfTwo (length);
    const auto spectrum = magnitudeSpectrum (signal, start, length, fftSize);
    const auto levels = harmonicLevels (spectrum, sampleRate / fftSize, f0, highHz);
    // Rounds to the nearest harmonic number and keeps it among the harmonics that were measured.
    // Example: f0 = 200 and frequency 630 give h = 3.
    const auto h = (size_t) std::clamp ((int) std::lround (frequency / f0), 1, (int) levels.size() - 1);
    // levels[0] is 0, so it cannot rise above any harmonic's magnitude. The loudest harmonic
    // itself reads 0 dB.
    const double strongest = *std::max_element (levels.begin(), levels.end());
    return 20.0 * std::log10 ((levels[h] + 1e-300) / strongest);
}

double signalToNoiseDb (const std::vector<float>& reference, const std::vector<float>& test)
{
    // Samples beyond the shorter signal are ignored. Flooring the noise at 1e-300 makes identical
    // signals give a large finite ratio instead of infinity.
    const size_t n = std::min (reference.size(), test.size());
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = (double) test[i] - (double) reference[i];
        signal += (double) reference[i] * reference[i];
        noise += d * d;
    }
    return 10.0 * std::log10 (signal / std::max (noise, 1e-300));
}

// start and length must lie within the signal, and length must be positive.
double rms (const std::vector<float>& signal, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) signal[(size_t) i] * signal[(size_t) i];
    return std::sqrt (sum / length);
}
}
