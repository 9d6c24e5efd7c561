// Onset counters and phase reset in a running instance.
#include "helpers/EngineDriver.h"
#include "helpers/TestSignals.h"

#include "BandLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
float loudestBin (const EngineState::ChannelBuffers& magnitudes, int count)
{
    return *std::max_element (magnitudes[0].get(), magnitudes[0].get() + count);
}

// Every bin's counter is 0 and its output phasor is the analysed unit phasor: its peak's,
// restarted, or a bin of its region turned by the analysed offset to that peak.
void expectEveryBinReset (const BandLayout& band, const char* name)
{
    for (int k = 0; k < band.numBins; ++k)
    {
        ASSERT_EQ (band.onsetCounters[k], 0) << name << " bin " << k;
        const float re = (*band.outputPhase)[0][k], im = (*band.outputPhase)[0][k + band.phasorImag];
        // 1e-5: the two products of unit phasors that carry a bin from its peak round a few
        // times; a bin left running or restarted at another frame is off by its whole length.
        ASSERT_NEAR (re, (*band.inputPhase)[0][k], 1e-5f) << name << " bin " << k;
        ASSERT_NEAR (im, (*band.inputPhase)[0][k + band.phasorImag], 1e-5f) << name << " bin " << k;
        // 1e-3: a unit phasor from a single-precision reciprocal. A phase propagated from the
        // silent (0, 0) phasor instead would stay at length 0.
        ASSERT_NEAR (re * re + im * im, 1.0f, 1e-3f) << name << " bin " << k;
    }
}

TEST (Onsets, ClickAfterSilenceResetsEveryBinsPhase)
{
    constexpr int sampleRate = 44100;
    EngineDriver driver (sampleRate, 1);
    auto& s = driver.state();
    std::vector<float> input ((size_t) sampleRate / 2, 0.0f);
    input[(size_t) sampleRate / 4 + 100] = 0.8f;

    bool bassChecked = false, mainChecked = false;
    std::vector<float> output;
    size_t position = 0;
    while (driver.step (input, position, output) && ! mainChecked)
    {
        // The click enters the 2N bass frame a few hops before the N main frame.
        if (! bassChecked && loudestBin (s.bassMagn, s.numBassBins) > 1e-3f)
        {
            expectEveryBinReset (bassBandLayout (s), "bass");
            bassChecked = true;
        }
        if (! mainChecked && loudestBin (s.fhtMagn, s.numBins) > 1e-3f)
        {
            expectEveryBinReset (mainBandLayout (s), "main");
            mainChecked = true;
        }
    }
    EXPECT_TRUE (bassChecked && mainChecked) << "the click never reached an analysis frame";
}

TEST (Onsets, SteadyToneCountersReachTheirLimit)
{
    constexpr int sampleRate = 44100;
    EngineDriver driver (sampleRate, 1);
    auto& s = driver.state();
    // 1 kHz: main bin 23.2, bass bin 46.4; 2 s gives about 340 analysis steps.
    const auto input = TestSignals::sine (1000.0, sampleRate, 2 * sampleRate);

    std::vector<float> output;
    size_t position = 0;
    while (driver.step (input, position, output))
    {
    }

    int saturatedMain = 0;
    for (int k = 0; k < s.numBins; ++k)
        saturatedMain += s.fhtLocks[k] == 255;
    std::printf ("[measured] steady 1 kHz tone: %d of %d main counters at 255\n", saturatedMain, s.numBins);

    // The bins that carry the tone must all saturate; far bins hold only leakage whose level
    // wobbles with the tone's phase and may restart now and then.
    for (int k = 15; k <= 31; ++k)
        EXPECT_EQ (s.fhtLocks[k], 255) << "main bin " << k;
    for (int j = 38; j < s.numBassBins; ++j)
        EXPECT_EQ (s.bassLocks[j], 255) << "bass bin " << j;
}
}
