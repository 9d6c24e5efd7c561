// The synthesis step on spectra written straight into an instance: the phase rule of each
// mode, the overlap-add, the pitch band limit with its fade, and the renormalisation.
#include "helpers/EngineDriver.h"
#include "helpers/TestSignals.h"

#include "BandStages.h"
#include "Stages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Phasor = std::complex<float>;

Phasor read (const EngineState::ChannelBuffers& table, int imag, int bin)
{
    return { table[0][bin], table[0][bin + imag] };
}

void write (EngineState::ChannelBuffers& table, int imag, int bin, Phasor p)
{
    table[0][bin] = p.real();
    table[0][bin + imag] = p.imag();
}

// Unit phasors at pseudo-random angles, every third bin an onset, magnitudes of 1, every bin
// its own peak, as after a fresh analysis.
void prepareBand (EngineState& s, const BandLayout& band, uint32_t seed)
{
    const auto angles = TestSignals::noise (3 * band.numBins, 3.14159f, seed);
    for (int k = 0; k < band.numBins; ++k)
    {
        write (*band.phaseAdvance, band.phasorImag, k, std::polar (1.0f, angles[(size_t) k]));
        write (*band.outputPhase, band.phasorImag, k, std::polar (1.0f, angles[(size_t) (band.numBins + k)]));
        write (*band.inputPhase, band.phasorImag, k, std::polar (1.0f, angles[(size_t) (2 * band.numBins + k)]));
        (*band.magnitudes)[0][k] = 1.0f;
        (*band.peaks)[0][k] = (uint16_t) k;
        band.onsetCounters[k] = k % 3 == 0 ? 0 : 5;
    }
    measurePeakOffsets ((*band.inputPhase)[0].get(), band.phasorImag, (*band.peaks)[0].get(),
                        (*band.peakOffsets)[0].get(), band.numBins);
    s.onsetsFresh = true;
}

// The Hartley spectrum of a synthesised time frame, scaled back to the bins' values.
std::vector<float> spectrumOf (const float* frame, HartleyTransform& transform)
{
    std::vector<float> x (frame, frame + transform.getSize());
    transform.forward (x.data());
    for (auto& v : x)
        v /= (float) transform.getSize();
    return x;
}

struct ModeCase
{
    SynthesisMode mode;
    bool forced;
    const char* name;
    bool fresh = true; // the step follows an analysis (false: it repeats the last frame)
};

class SynthesisModes : public ::testing::TestWithParam<ModeCase>
{};

TEST_P (SynthesisModes, PhasesFollowTheModeAndOnsetRule)
{
    const auto c = GetParam();
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    s.currentPitch = 1.0f;
    const bool advancing = c.mode == SynthesisMode::single || c.mode == SynthesisMode::closing;

    for (auto band : { mainBandLayout (s), bassBandLayout (s) })
    {
        prepareBand (s, band, band.numBins);
        s.onsetsFresh = c.fresh;
        std::vector<Phasor> before;
        for (int k = 0; k < band.numBins; ++k)
            before.push_back (read (*band.outputPhase, band.phasorImag, k));

        synthesise (s, c.mode, c.forced);

        for (int k = 0; k < band.numBins; ++k)
        {
            const Phasor f = read (*band.phaseAdvance, band.phasorImag, k);
            const Phasor o = before[(size_t) k];
            const bool onset = ! c.forced && c.fresh && band.onsetCounters[k] == 0;
            // Bin 0 (DC beside Nyquist) never turns: it keeps its analysed value.
            const Phasor expected = onset || (advancing && k == 0) ? read (*band.inputPhase, band.phasorImag, k)
                                    : advancing                    ? Phasor (o.real() * f.real() - o.imag() * f.imag(),
                                                                             o.real() * f.imag() + o.imag() * f.real())
                                                                   : o;
            const Phasor actual = read (*band.outputPhase, band.phasorImag, k);
            // A product of unit phasors, which the eight-lane path forms with fused multiply-adds:
            // a few units in the last place of 1 either way, where a part near 0 may differ in most
            // of its own digits. A wrong mode, onset rule or bin is off by a sizeable part of 1.
            constexpr float rounding = 1e-6f;
            ASSERT_NEAR (actual.real(), expected.real(), rounding) << c.name << " bin " << k;
            ASSERT_NEAR (actual.imag(), expected.imag(), rounding) << c.name << " bin " << k;
        }
    }
}

// A skipped frame is never added, so only the other modes have a frame to inspect.
class SoundingModes : public SynthesisModes
{};

TEST_P (SoundingModes, OnlySoundingBinsReachTheFrame)
{
    const auto c = GetParam();
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    s.currentPitch = 1.0f;
    const auto main = mainBandLayout (s);
    prepareBand (s, main, 11);
    prepareBand (s, bassBandLayout (s), 12);
    const bool advancing = c.mode == SynthesisMode::single || c.mode == SynthesisMode::closing;

    synthesise (s, c.mode, c.forced);

    const auto spectrum = spectrumOf (s.fhtBuff2[0].get(), s.mainTransform);
    for (int k = 1; k < s.numBins; ++k)
    {
        const bool sounds = advancing || (! c.forced && c.fresh && s.fhtLocks[k] == 0);
        const float weight = 2 * k < s.numBassBins ? 1.0f - s.bassCrossover[2 * k] : 1.0f;
        const Phasor o = read (s.fhtOutputPhase, s.numBins, k);
        const Phasor expected = sounds ? s.synthesisScale * weight * o : Phasor();
        // Round trip through two single-precision transforms: 1e-3 of a bin's amplitude.
        ASSERT_NEAR (spectrum[(size_t) k], expected.real(), s.synthesisScale * 1e-3f) << c.name << " bin " << k;
        ASSERT_NEAR (spectrum[(size_t) (s.numBins + k)], expected.imag(), s.synthesisScale * 1e-3f)
            << c.name << " bin " << k;
    }
}

TEST_P (SynthesisModes, OverlapAddShiftsOnlyWhenAFrameOpensAHop)
{
    const auto c = GetParam();
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    prepareBand (s, mainBandLayout (s), 5);
    prepareBand (s, bassBandLayout (s), 6);
    const int n = s.fftSize, bassN = s.bassFftSize, hop = s.hopSize;
    std::vector<float> old (s.outBuff[0].get(), s.outBuff[0].get() + bassN);
    for (int j = 0; j < bassN; ++j)
        old[(size_t) j] = s.outBuff[0][j] = 0.001f * (float) j;

    synthesise (s, c.mode, c.forced);

    const float* out = s.outBuff[0].get();
    if (c.mode == SynthesisMode::skipped)
    {
        for (int j = 0; j < bassN; ++j)
            ASSERT_EQ (out[j], old[(size_t) j]) << "position " << j;
        return;
    }

    // The closing frame is added at the unit gain of any other frame: its group's leading
    // step moved the accumulator on by the hop, so steady bins still overlap four deep.
    for (int j = 0; j < bassN; ++j)
    {
        float added = s.bassOutputWindow[j] * s.bassBuff3[0][j];
        if (j < n)
            added += s.fhtOutputWindow[j] * s.fhtBuff2[0][j];
        const float carried = c.mode == SynthesisMode::closing ? old[(size_t) j]
                              : j + hop < bassN                ? old[(size_t) (j + hop)]
                                                               : 0.0f;
        ASSERT_NEAR (out[j], carried + added, 1e-5f) << "position " << j;
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, SynthesisModes,
                          ::testing::Values (ModeCase { SynthesisMode::single, false, "single" },
                                             ModeCase { SynthesisMode::leading, false, "leading" },
                                             ModeCase { SynthesisMode::skipped, false, "skipped" },
                                             ModeCase { SynthesisMode::closing, false, "closing" },
                                             ModeCase { SynthesisMode::single, true, "frozen" },
                                             ModeCase { SynthesisMode::single, false, "repeated", false },
                                             ModeCase { SynthesisMode::leading, false, "repeatedLeading", false }),
                          [] (const auto& info) { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (Modes, SoundingModes,
                          ::testing::Values (ModeCase { SynthesisMode::single, false, "single" },
                                             ModeCase { SynthesisMode::leading, false, "leading" },
                                             ModeCase { SynthesisMode::closing, false, "closing" },
                                             ModeCase { SynthesisMode::single, true, "frozen" }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct LimitCase
{
    float pitch;
    int limit;
};

class PitchBandLimit : public ::testing::TestWithParam<LimitCase>
{};

TEST_P (PitchBandLimit, BinsAboveTheLimitAreSilentAndTheLastSixtyFourFade)
{
    const auto c = GetParam();
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    s.currentPitch = c.pitch;
    const auto main = mainBandLayout (s);
    prepareBand (s, main, 21);
    std::fill (s.fhtLocks.get(), s.fhtLocks.get() + s.numBins, 200);
    std::vector<Phasor> before;
    for (int k = 0; k < s.numBins; ++k)
        before.push_back (read (s.fhtOutputPhase, s.numBins, k));

    synthesise (s, SynthesisMode::single, false);

    const auto spectrum = spectrumOf (s.fhtBuff2[0].get(), s.mainTransform);
    const int fadeStart = c.limit < s.numBins ? c.limit - 64 : s.numBins;
    for (int k = s.numBassBins / 2; k < s.numBins; ++k)
    {
        const float level = std::hypot (spectrum[(size_t) k], spectrum[(size_t) (s.numBins + k)]) / s.synthesisScale;
        const float expected = k >= c.limit     ? 0.0f
                               : k >= fadeStart ? s.fhtOutputWindow[s.numBins + (k - fadeStart) * s.numBins / 64]
                                                : 1.0f;
        // 1e-3: transform round trip in single precision.
        ASSERT_NEAR (level, expected, 1e-3f) << "bin " << k;
        if (k >= c.limit)
        {
            ASSERT_EQ (read (s.fhtOutputPhase, s.numBins, k), before[(size_t) k])
                << "bin " << k << " must keep its phase";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Pitches, PitchBandLimit,
                          ::testing::Values (LimitCase { 0.5f, 512 }, LimitCase { 1.0f, 512 }, LimitCase { 1.01f, 506 },
                                             LimitCase { 2.0f, 256 }, LimitCase { 3.0f, 170 }));

TEST (Renormalisation, RunsOnceEightyThousandSamplesHavePassed)
{
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    s.currentPitch = 2.0f; // main band limit 256
    s.renormalisationCounter = 0;
    for (auto band : { mainBandLayout (s), bassBandLayout (s) })
        for (int k = 0; k < band.numBins; ++k)
        {
            write (*band.outputPhase, band.phasorImag, k, { 0.0f, -2.0f });
            write (*band.inputPhase, band.phasorImag, k, { 1.5f, 0.0f });
        }

    const int callsBelowInterval = 80000 / s.hopSize; // 312 calls reach 79872 samples
    for (int i = 0; i < callsBelowInterval; ++i)
        renormalisePhasors (s);
    EXPECT_EQ (std::abs (read (s.fhtOutputPhase, s.numBins, 0)), 2.0f) << "renormalised too early";

    renormalisePhasors (s);

    EXPECT_EQ (s.renormalisationCounter, 0);
    for (auto band : { mainBandLayout (s), bassBandLayout (s) })
    {
        const int renormalised = band.numBins == s.numBins ? 256 : band.numBins;
        for (int k = 0; k < band.numBins; ++k)
        {
            const float length = k < renormalised ? 1.0f : 2.0f;
            ASSERT_NEAR (std::abs (read (*band.outputPhase, band.phasorImag, k)), length, 1e-6f) << "bin " << k;
            ASSERT_NEAR (std::abs (read (*band.inputPhase, band.phasorImag, k)), k < renormalised ? 1.0f : 1.5f, 1e-6f);
        }
    }
}

// Bins of one peak's region follow the peak: the output phase of each is the peak's, turned
// by the offset between the two in the analysis, so a partial keeps the shape it was analysed
// with however its peak was restarted or advanced.
TEST (PeakLocking, RegionBinsFollowTheirPeakAtTheAnalysedOffset)
{
    EngineDriver driver (44100, 1);
    auto& s = driver.state();
    s.currentPitch = 1.0f;
    const auto main = mainBandLayout (s);
    prepareBand (s, main, 31);
    // Peaks at 10 (an onset: restarts) and 20 (steady: advances), the trough between at 14.
    std::vector<float> magnitudes ((size_t) s.numBins, 0.1f);
    for (int k = 7; k <= 26; ++k)
        magnitudes[(size_t) k] = 1.0f - 0.05f * (float) std::min (std::abs (k - 10), std::abs (k - 20));
    magnitudes[14] = 0.2f;
    // The peak search reads in blocks past the last bin, into the zeroed padding every magnitude
    // buffer of the engine has.
    magnitudes.resize ((size_t) (s.numBins + EngineState::magnitudePadding), 0.0f);
    findPeakRegions (magnitudes.data(), s.fhtPeaks[0].get(), s.numBins);
    measurePeakOffsets (s.fhtInputPhase[0].get(), s.numBins, s.fhtPeaks[0].get(), s.fhtPeakOffsets[0].get(), s.numBins);
    s.fhtLocks[10] = 0;
    s.fhtLocks[20] = 7;
    const Phasor before20 = read (s.fhtOutputPhase, s.numBins, 20);

    synthesise (s, SynthesisMode::single, false);

    const Phasor peak10 = read (s.fhtInputPhase, s.numBins, 10);
    const Phasor peak20 = before20 * read (s.fhtFreq, s.numBins, 20);
    for (int k = 7; k <= 26; ++k)
    {
        const int p = k <= 14 ? 10 : 20;
        ASSERT_EQ (s.fhtPeaks[0][k], p) << "bin " << k;
        const Phasor expected = (p == 10 ? peak10 : peak20) * read (s.fhtInputPhase, s.numBins, k)
                                * std::conj (read (s.fhtInputPhase, s.numBins, p));
        const Phasor actual = read (s.fhtOutputPhase, s.numBins, k);
        // 1e-5: a few roundings of unit phasor products; a bin running on alone is off by its length.
        ASSERT_NEAR (actual.real(), expected.real(), 1e-5f) << "bin " << k;
        ASSERT_NEAR (actual.imag(), expected.imag(), 1e-5f) << "bin " << k;
    }
}

// The peak search, block-wise and branch-free in the engine, against its definition walked one
// region at a time: climb to the first bin that does not rise, descend to the first that does.
// A DC bin that followed a peak would sound at the Nyquist frequency, so bin 0 stays alone.
// Magnitudes take few levels so that flat stretches are common; the counts end inside a block
// (the bass band at 48 kHz has 52 bins) as well as on one.
class PeakRegions : public ::testing::TestWithParam<int>
{};

TEST_P (PeakRegions, MatchClimbingAndDescendingRegionByRegion)
{
    const int count = GetParam();
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        const auto noise = TestSignals::noise (count + EngineState::magnitudePadding, 1.0f, seed);
        const float levels = (float) (1 + seed % 5);
        std::vector<float> magnitudes;
        for (float x : noise)
            magnitudes.push_back (std::floor ((x + 1.0f) * levels));

        // Bin 0 (DC, with the Nyquist term beside it) is a region of its own.
        std::vector<uint16_t> expected ((size_t) count);
        for (int start = 1; start < count;)
        {
            int peak = start;
            while (peak + 1 < count && magnitudes[(size_t) peak + 1] > magnitudes[(size_t) peak])
                ++peak;
            int trough = peak;
            while (trough + 1 < count && magnitudes[(size_t) trough + 1] <= magnitudes[(size_t) trough])
                ++trough;
            std::fill (expected.begin() + start, expected.begin() + trough + 1, (uint16_t) peak);
            start = trough + 1;
        }

        std::vector<uint16_t> peakOf ((size_t) (count + EngineState::peakPadding));
        findPeakRegions (magnitudes.data(), peakOf.data(), count);
        for (int k = 0; k < count; ++k)
            ASSERT_EQ (peakOf[(size_t) k], expected[(size_t) k]) << "seed " << seed << " bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (BinCounts, PeakRegions, ::testing::Values (1, 2, 7, 8, 52, 56, 512));
}
