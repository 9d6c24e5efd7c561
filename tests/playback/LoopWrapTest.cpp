#include "AdapterTestSupport.h"
#include "SpeedScale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AdapterTestSupport;

// A looped range whose wrap falls mid-cycle of a steady tone: the read jumps half a cycle at
// every pass. What comes out must not step further between two samples than the tone itself
// does, near enough, however the range lies in the wave.

namespace
{
constexpr double rate = 48000.0;
constexpr double frequency = 480.0; // a period of exactly 100 samples
constexpr float amplitude = 0.5f;

// The tone's own largest step from one sample to the next.
const float toneStep = (float) (2.0 * std::sin (juce::MathConstants<double>::pi * frequency / rate)) * amplitude;

struct WrapCase
{
    const char* name;
    int waveLength;
    int rangeStart, rangeEnd; // 48.5 periods long: the wrap lands half a cycle out of phase
    float speedControl;
};

class LoopWraps : public ::testing::TestWithParam<WrapCase>
{};

TEST_P (LoopWraps, AreNoLargerAStepThanTheMaterialTakes)
{
    const auto& row = GetParam();
    const auto tone = TestWaves::makeBuffer (2, row.waveLength,
                                             [] (int, int i) {
        return amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
    });

    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, tone, rate, rate).wasOk());
    adapter.setStartOrSeek (row.rangeStart);
    adapter.setRangeEnd (row.rangeEnd);
    adapter.setLooping (true);
    adapter.setSpeedControl (row.speedControl);
    adapter.setTransportState (WaveToVelmar::playing);

    // About eight passes of the range, after the engines' start-up.
    const auto output = renderRealtime (adapter, 2, 512, 100);
    ASSERT_GE (adapter.getLoopWraps(), 5u);

    float largestStep = 0.0f;

    for (int i = 4096 + 1; i < output.getNumSamples(); ++i)
        largestStep = juce::jmax (largestStep, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));

    // Twice the tone's own step, as the wrap may bring the tone's peak slope and the engine's
    // own small error together; an uncrossfaded wrap here steps by up to the full height of the
    // tone, thirty times as much.
    EXPECT_LE (largestStep, 2.0f * toneStep) << "the tone steps by " << toneStep;
}

// A looped phrase, slowed and transposed, keeps its level at every pass: each wrap restarts the
// notes, and bins of one partial that restarted at different frames used to cancel for the
// rest of the pass (at +2 / 80 % the level jumped at each wrap and settled 2 dB low).
TEST (LoopedPhrase, KeepsItsLevelAtEveryPass)
{
    const int passLength = (int) rate; // one second: a note of 440 Hz, then one of 660 Hz
    const auto phrase = TestWaves::makeBuffer (2, 2 * passLength,
                                               [&] (int, int i)
                                               {
        const double f = (i % passLength) < passLength / 2 ? 440.0 : 660.0;
        double x = 0.0;
        for (int h = 1; h <= 4; ++h)
            x += std::sin (juce::MathConstants<double>::twoPi * h * f * i / rate) / h;
        return 0.25 * x;
    });

    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, phrase, rate, rate).wasOk());
    adapter.setStartOrSeek (0);
    adapter.setRangeEnd (passLength);
    adapter.setLooping (true);
    adapter.setPitch (0, 2.0f);
    adapter.setSpeedControl (controlForPlaybackPercent (80.0));
    adapter.setTransportState (WaveToVelmar::playing);

    const int outputPass = (int) (passLength / 0.8);
    const int passes = 6;
    const auto output = renderRealtime (adapter, 2, 512, passes * outputPass / 512);
    ASSERT_GE (adapter.getLoopWraps(), (juce::uint32) passes - 1);

    double inputEnergy = 0.0;
    for (int i = 0; i < passLength; ++i)
        inputEnergy += (double) phrase.getSample (0, i) * phrase.getSample (0, i);
    const double inputLevel = std::sqrt (inputEnergy / passLength);

    for (int pass = 1; pass + 1 < passes; ++pass)
    {
        double energy = 0.0;
        for (int i = pass * outputPass; i < (pass + 1) * outputPass; ++i)
            energy += (double) output.getSample (0, i) * output.getSample (0, i);
        const double db = 20.0 * std::log10 (std::sqrt (energy / outputPass) / inputLevel);
        std::printf ("[measured] looped phrase at +2 / 80 %%, pass %d: %+.2f dB\n", pass, db);
        EXPECT_NEAR (db, 0.0, 1.0) << "pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P (Ranges, LoopWraps,
                          ::testing::Values (WrapCase { "RoomBeforeTheStart", 40000, 10000, 14850, 0.0f },
                                             WrapCase { "RangeFromTheWavesStart", 40000, 0, 4850, 0.0f },
                                             WrapCase { "WholeWave", 4850, 0, 4850, 0.0f },
                                             WrapCase { "Backwards", 40000, 10000, 14850, -24.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
