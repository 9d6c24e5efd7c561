#pragma once

#include <vector>

// A partial heard in one frame: its pitch in semitones on the MIDI scale at A = 440 Hz
// (69 = A4; fractional), and its magnitude.
struct PartialPeak
{
    double semitones;
    double magnitude;
};

// The local maxima of a magnitude spectrum (frameSize / 2 + 1 bins of a Hann-windowed frame)
// between lowHz and highHz that stand out of the frame, their frequency refined between bins.
std::vector<PartialPeak> findPartialPeaks (const std::vector<double>& magnitudes, double sampleRate, double lowHz,
                                           double highHz);
