/*
 * Gives the magnitude spectrum of one frame at a time, reusing buffers sized once in the
 * constructor. The samples are multiplied by a Hann window, the real FFT fills frameSize
 * magnitudes, and only the first frameSize / 2 + 1 are returned.
 */
#include "FrameMagnitudes.h"

#include <qm-dsp/dsp/transforms/FFT.h>

#include <algorithm>
#include <cmath>

FrameMagnitudes::FrameMagnitudes (int size)
    : frameSize (size),
      fft (std::make_unique<FFTReal> (size)),
      window ((size_t) size),
      windowed ((size_t) size),
      fullMagnitudes ((size_t) size),
      magnitudes ((size_t) (size / 2 + 1))
{
    // Scaled so that a full-scale sine whose frequency falls on a bin reads 1.
    const auto twoPi = 2.0 * M_PI;
    double sum = 0.0;

    for (int i = 0; i < size; ++i)
        sum += window[(size_t) i] = 0.5 - 0.5 * std::cos (twoPi * i / size);

    // A sine of amplitude A centred on a bin peaks at A·sum/2. Scaling by 2/sum makes a full-scale
    // sine read 1.
    for (auto& w : window)
        w *= 2.0 / sum;
}

FrameMagnitudes::~FrameMagnitudes() = default;

const std::vector<double>& FrameMagnitudes::process (const float* frame)
{
    for (size_t i = 0; i < window.size(); ++i)
        windowed[i] = frame[i] * window[i];

    fft->forwardMagnitude (windowed.data(), fullMagnitudes.data());
    std::copy (fullMagnitudes.begin(), fullMagnitudes.begin() + (std::ptrdiff_t) magnitudes.size(), magnitudes.begin());
    return magnitudes;
}
