#pragma once

#include <vector>

// Spectral measurements for judging processed audio, in double precision.
namespace SignalMeasure
{
// Magnitudes of the Hann-windowed stretch [start, start + length) of a mono signal,
// zero-padded to fftSize (a power of two at least `length`); fftSize / 2 + 1 bins.
std::vector<double> magnitudeSpectrum (const std::vector<float>& signal, int start, int length, int fftSize);

// Frequency in Hz of the strongest peak between lowHz and highHz: the maximum bin of a
// four-times zero-padded Hann spectrum, refined by a parabola through the log magnitudes
// of its neighbours (bias well below a hundredth of a bin).
double peakFrequency (const std::vector<float>& signal, double sampleRate, int start, int length, double lowHz,
                      double highHz);

// How far the spectral envelope of `shifted` (fundamental shiftedF0) is scaled in frequency
// against that of `original` (fundamental originalF0): the factor s in [0.4, 2.5] for which
// the output's harmonic levels in dB, read at s times each frequency of [lowHz, highHz],
// best match the input's (least squares after removing the mean level difference). Both
// envelopes are the harmonics' levels joined by straight lines, so the measure follows the
// whole shape rather than one peak, which the harmonic grid would quantise.
double envelopeScale (const std::vector<float>& original, double originalF0, const std::vector<float>& shifted,
                      double shiftedF0, double sampleRate, int start, int length, double lowHz, double highHz);

// Level in dB of the harmonic nearest `frequency` relative to the strongest
// harmonic below highHz.
double harmonicLevelDb (const std::vector<float>& signal, double sampleRate, int start, int length, double f0,
                        double frequency, double highHz);

// 10 log10 (energy of reference / energy of (test - reference)) over the common length.
double signalToNoiseDb (const std::vector<float>& reference, const std::vector<float>& test);

// Root mean square of [start, start + length).
double rms (const std::vector<float>& signal, int start, int length);
}
