// Analysis of both bands on frames written straight into an instance: magnitudes, unit
// phasors, energy ratios and phase advances.
#include "helpers/EngineDriver.h"
#include "helpers/TestSignals.h"

#include "BandLayout.h"
#include "Stages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.14159265358979;

enum class Band
{
    main,
    bass
};

BandLayout layoutOf (EngineState& s, Band band)
{
    return band == Band::main ? mainBandLayout (s) : bassBandLayout (s);
}

void analyse (EngineState& s)
{
    analyseMainBand (s);
    analyseBassBand (s);
    advanceMainPhases (s);
    advanceBassPhases (s);
}

// Writes into every channel's frame of the band a cosine at the centre of `bin`, as it
// stands `step` hops into the stream, times the band's analysis window.
void loadCosine (EngineState& s, Band band, int bin, int step)
{
    const auto layout = layoutOf (s, band);
    const int length = layout.transform->getSize();
    const float* window = band == Band::main ? s.fhtAnalysisWindow.get() : s.bassAnalysisWindow.get();
    for (int ch = 0; ch < s.numChannels; ++ch)
        for (int n = 0; n < length; ++n)
            (*layout.frame)[ch][n] = (float) std::cos (2.0 * pi * bin * (n + step * s.hopSize) / length) * window[n];
}

std::complex<float> phasorOf (const EngineState::ChannelBuffers& table, const BandLayout& layout, int ch, int bin)
{
    return { table[ch][bin], table[ch][bin + layout.phasorImag] };
}

class BandAnalysis : public ::testing::TestWithParam<Band>
{};

TEST_P (BandAnalysis, SilentFrameGivesFloorMagnitudesAndZeroPhasors)
{
    EngineDriver driver (44100, 2);
    auto& s = driver.state();
    const auto layout = layoutOf (s, GetParam());
    for (int ch = 0; ch < 2; ++ch)
        std::fill ((*layout.frame)[ch].get(), (*layout.frame)[ch].get() + layout.transform->getSize(), 0.0f);

    analyse (s);

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < layout.numBins; ++k)
        {
            ASSERT_FLOAT_EQ ((*layout.magnitudes)[ch][k], 1e-15f) << "bin " << k;
            ASSERT_EQ (phasorOf (*layout.phasors, layout, ch, k), std::complex<float> (0.0f, 0.0f));
        }
    for (int k = 0; k < layout.numBins; ++k)
    {
        ASSERT_EQ (layout.energy[k], 0.0f);     // ratio 0 / (1e-30 + 0)
        ASSERT_EQ (layout.onsetCounters[k], 0); // silence counts as an onset
    }
}

TEST_P (BandAnalysis, SteadyCosineAdvancesByItsBinFrequencyPerHop)
{
    const Band band = GetParam();
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    const auto layout = layoutOf (s, band);
    const int bin = band == Band::main ? 100 : 40;
    const int length = layout.transform->getSize();
    const double expectedAdvance = 2.0 * pi * bin * s.hopSize / length;

    for (int step = 0; step < 4; ++step)
    {
        loadCosine (s, band, bin, step);
        analyse (s);
    }

    // A sine window's spectrum peak is half its sum; the Hartley pair is sqrt 2 times the
    // Fourier value. 0.5 % covers the window's endpoint convention and rounding, and
    // catches an energy stored as magnitude or a missing square root.
    double windowSum = 0.0;
    for (int n = 0; n < length; ++n)
        windowSum += band == Band::main ? s.fhtAnalysisWindow[n] : s.bassAnalysisWindow[n];
    EXPECT_NEAR ((*layout.magnitudes)[0][bin], std::sqrt (2.0) * windowSum / 2.0, windowSum * 0.005);

    const auto advance = phasorOf (*layout.phaseAdvance, layout, 0, bin);
    // 1e-4 rad: single-precision phasors of unit length.
    EXPECT_NEAR (std::abs (advance), 1.0f, 1e-4f);
    EXPECT_NEAR (std::remainder (std::arg (advance) - expectedAdvance, 2.0 * pi), 0.0, 1e-4);
    EXPECT_NEAR (layout.energy[bin], 1.0f, 1e-3f); // steady energy: ratio 1
    EXPECT_EQ (layout.onsetCounters[bin], 3);      // onset on the first step, then counting
}

TEST_P (BandAnalysis, ChannelsShareEnergyButKeepTheirOwnPhasors)
{
    const Band band = GetParam();
    EngineDriver mono (44100, 1), stereo (44100, 2);
    for (auto* driver : { &mono, &stereo })
    {
        loadCosine (driver->state(), band, 17, 0);
        analyse (driver->state());
    }
    const auto one = layoutOf (mono.state(), band), two = layoutOf (stereo.state(), band);

    for (int k = 0; k < one.numBins; ++k)
    {
        ASSERT_EQ ((*two.magnitudes)[0][k], (*one.magnitudes)[0][k]);
        ASSERT_EQ ((*two.magnitudes)[1][k], (*one.magnitudes)[0][k]);
        ASSERT_EQ (phasorOf (*two.phasors, two, 1, k), phasorOf (*one.phasors, one, 0, k));
        ASSERT_EQ (two.energyBank[k], 2.0f * one.energyBank[k]) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Bands, BandAnalysis, ::testing::Values (Band::main, Band::bass),
                          [] (const auto& info) { return info.param == Band::main ? "Main" : "Bass"; });

TEST (MainAnalysis, BinZeroJoinsTheDcAndNyquistTerms)
{
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    double dc = 0.0, nyquist = 0.0;
    for (int n = 0; n < s.fftSize; ++n)
    {
        const float x = 0.3f + ((n & 1) ? -0.2f : 0.2f);
        s.fhtBuff1[0][n] = x;
        dc += x;
        nyquist += (n & 1) ? -x : x;
    }

    analyseMainBand (s);

    EXPECT_NEAR (s.fhtMagn[0][0], std::hypot (dc, nyquist), std::hypot (dc, nyquist) * 1e-5);
}

TEST (MainAnalysis, ThreefoldEnergyRiseIsAnOnsetAboveTheKneeOnly)
{
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    const auto frame = TestSignals::noise (s.fftSize, 0.5f, 3);
    std::copy (frame.begin(), frame.end(), s.fhtBuff1[0].get());
    analyseMainBand (s);

    std::fill (s.fhtLocks.get(), s.fhtLocks.get() + s.numBins, 7);
    for (int k = 0; k < s.numBins; ++k)
        s.fhtEnergyBank[k] /= 3.0f;
    std::copy (frame.begin(), frame.end(), s.fhtBuff1[0].get());
    analyseMainBand (s);

    EXPECT_EQ (s.fhtLocks[0], 8) << "bin 0 needs a rise of 3.7";
    for (int k = 0; k < s.numBins; ++k)
    {
        const bool onset = 3.0f > s.transThreshold[k] * 1.0001f;
        const bool steady = 3.0f < s.transThreshold[k] * 0.9999f;
        // Bins whose threshold is within rounding of 3 may go either way.
        if (onset)
        {
            ASSERT_EQ (s.fhtLocks[k], 0) << "bin " << k;
        }
        else if (steady)
        {
            ASSERT_EQ (s.fhtLocks[k], 8) << "bin " << k;
        }
    }
    EXPECT_EQ (s.fhtLocks[37], 0) << "the knee bin needs only 1.4";
}
}
