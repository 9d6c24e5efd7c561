#pragma once

#include "EngineState.h"

// Where one band (main or bass) keeps its buffers, so that analysis, phase advance,
// synthesis and renormalisation are written once for both bands. A bin's real part sits at
// index k of a buffer and its imaginary part at k plus the offset named for that buffer.
struct BandLayout
{
    HartleyTransform* transform;
    int numBins;        // H or B
    int spectrumImag;   // imaginary offset in the transformed frame (H in fhtBuff1, N in bassBuff1)
    int phasorImag;     // imaginary offset in the per-bin tables (H or B)
    int thresholdShift; // bin k uses transThreshold[k >> shift]: a bass bin is half a main bin

    EngineState::ChannelBuffers* frame;   // windowed frame in, spectrum after forward
    EngineState::ChannelBuffers* phasors; // unit phasors of the current analysis step
    EngineState::ChannelBuffers* magnitudes;
    EngineState::ChannelBuffers* formantMagnitudes;
    EngineState::ChannelBuffers* phaseAdvance;
    EngineState::ChannelBuffers* inputPhase;
    EngineState::ChannelBuffers* outputPhase;
    EngineState::ChannelBuffers* synthesisFrame; // synthesised spectrum (the main band inverts it in place)
    EngineState::BinIndexBuffers* peaks;         // per bin, the peak of its region (PeakLocking.cpp)
    EngineState::ChannelBuffers* peakOffsets;    // per bin, its analysed phasor over its peak's
    int synthesisImag;                           // imaginary offset in synthesisFrame (H or N)

    float* energy;     // this step's energy summed over channels, then its ratio to the last
    float* energyBank; // the last step's energy
    uint8_t* onsetCounters;

    float binHz;           // the analysed frequency step from one bin to the next
    float* partStatistics; // the band's smoothed energies: left, right, cross, statisticsStride apart
    int statisticsStride;  // H + B
    float* partFocusGain;  // the band focus's gain per bin
};

BandLayout mainBandLayout (EngineState& s) noexcept;
BandLayout bassBandLayout (EngineState& s) noexcept;
