#include "AdapterTestSupport.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace AdapterTestSupport;

namespace
{
// A loaded stereo second at 48 kHz that every refused load must leave in place.
struct LoadedAdapter : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (load (adapter, ramp (2, 48000), 48000.0, 48000.0).wasOk());
        adapter.setStartOrSeek (100);
        adapter.setRangeEnd (2000);
        engineBefore = adapter.getEngine (0);
    }

    void expectPreviousWaveKept()
    {
        EXPECT_EQ (adapter.getLength(), 48000);
        EXPECT_EQ (adapter.getWave().getNumChannels(), 2);
        EXPECT_EQ (adapter.getRangeStart(), 100);
        EXPECT_EQ (adapter.getRangeEnd(), 2000);
        EXPECT_EQ (adapter.getEngine (0), engineBefore);
        ASSERT_NE (adapter.getEngine (0), nullptr);
        EXPECT_NE (adapter.getEngine (0)->instance, nullptr);
    }

    WaveToVelmar adapter;
    Velmar* engineBefore = nullptr;
};

struct RefusedLoad
{
    const char* name;
    double fileRate;
    int channels;
    juce::int64 declaredLength;
    double deviceRate;
    const char* reasonMentions;
};

class RefusedLoads : public LoadedAdapter, public ::testing::WithParamInterface<RefusedLoad>
{};

TEST_P (RefusedLoads, AreRefusedWithAReasonAndKeepThePreviousWave)
{
    const auto& row = GetParam();
    ScriptedReader reader (row.fileRate, row.channels, row.declaredLength,
                           juce::AudioBuffer<float> (juce::jmax (1, row.channels), 1000));

    const auto result = loadFromReader (adapter, reader, row.deviceRate);

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (row.reasonMentions)) << result.getErrorMessage();
    // Nothing was decoded: a header that promises an absurd amount of audio is judged before
    // a single sample is read or a buffer for it allocated.
    EXPECT_EQ (reader.samplesRead, 0);
    expectPreviousWaveKept();
}

constexpr auto hugeLength = (juce::int64) 1 << 40;

INSTANTIATE_TEST_SUITE_P (
    HeadersAndDevices, RefusedLoads,
    ::testing::Values (RefusedLoad { "NineChannels", 48000.0, 9, 1000, 48000.0, "9 channels" },
                       RefusedLoad { "NoChannels", 48000.0, 0, 1000, 48000.0, "no audio channels" },
                       RefusedLoad { "DeviceBelowEngineRange", 48000.0, 2, 1000, 22050.0, "22050 Hz" },
                       RefusedLoad { "DeviceAboveEngineRange", 48000.0, 2, 1000, 200000.0, "200000 Hz" },
                       RefusedLoad { "FileRateZero", 0.0, 2, 1000, 48000.0, "sample rate" },
                       RefusedLoad { "FileRateNaN", std::numeric_limits<double>::quiet_NaN(), 2, 1000, 48000.0,
                                     "sample rate" },
                       RefusedLoad { "EmptyFile", 48000.0, 2, 0, 48000.0, "no audio" },
                       // Rates no audio file has: at 10 MHz 100 samples would make no audio at all, at 1 Hz ten
                       // million samples 4.8e11 samples at 48 kHz.
                       RefusedLoad { "TenMegahertz", 1.0e7, 2, 100, 48000.0, "which no audio file has" },
                       RefusedLoad { "OneHertz", 1.0, 2, 10000000, 48000.0, "which no audio file has" },
                       // At 768 kHz one sample lasts 1.3 us: less than one sample at 48 kHz.
                       RefusedLoad { "ShorterThanOneOutputSample", 768000.0, 2, 1, 48000.0, "make no audio" },
                       // Past the 32-bit sample count that one read and one buffer can hold.
                       RefusedLoad { "LengthBeyondThirtyTwoBits", 48000.0, 1, hugeLength, 48000.0, "too long" },
                       // Fits the counts, not the memory: 8 x 2e9 floats decoded plus as many resampled.
                       RefusedLoad { "MoreThanMemoryHolds", 48000.0, 8, 2000000000, 48000.0, "memory" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LoadedAdapter, AFailedDecodeKeepsThePreviousWave)
{
    ScriptedReader reader (48000.0, 1, 1000, juce::AudioBuffer<float> (1, 1000));
    reader.failReads = true;

    const auto result = loadFromReader (adapter, reader, 48000.0);

    EXPECT_TRUE (result.getErrorMessage().contains ("decoded")) << result.getErrorMessage();
    expectPreviousWaveKept();
}

TEST (WaveLoad, ResetsTransportRangeAndBuildsEnginesForTheWave)
{
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (1, 20000), 48000.0, 48000.0).wasOk());
    adapter.setStartOrSeek (500);
    adapter.setFreeze (true);
    adapter.setPaused (true);
    adapter.setTransportState (WaveToVelmar::playing);

    ASSERT_TRUE (load (adapter, ramp (3, 30000), 48000.0, 44100.0).wasOk());

    EXPECT_EQ (adapter.getState(), WaveToVelmar::stopped);
    EXPECT_FALSE (adapter.isFrozen());
    EXPECT_FALSE (adapter.isPaused());
    EXPECT_EQ (adapter.getRangeStart(), 0);
    EXPECT_EQ (adapter.getRangeEnd(), adapter.getLength());
    EXPECT_EQ (adapter.getReadPosition (0), 0);
    EXPECT_EQ (adapter.getReadPosition (1), 0);

    for (auto* engine : { adapter.getEngine (0), adapter.getEngine (1) })
    {
        ASSERT_NE (engine, nullptr);
        EXPECT_EQ (engine->getNumChannels(), 3);
    }
}

struct Resampling
{
    double fileRate, deviceRate;
};

class WaveResampling : public ::testing::TestWithParam<Resampling>
{};

// The wave is always converted with the 5-point Lagrange interpolator, equal rates included:
// its length is trunc(length x device / file) and a sine keeps its frequency in hertz.
TEST_P (WaveResampling, LengthFollowsTheRatioAndASineKeepsItsFrequency)
{
    const auto [fileRate, deviceRate] = GetParam();
    constexpr int fileLength = 22050;
    constexpr double frequency = 441.0;
    const auto sine = TestSignals::sine (frequency, fileRate, fileLength);

    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, TestWaves::toBuffer (sine, 1), fileRate, deviceRate).wasOk());

    EXPECT_EQ (adapter.getLength(), (juce::int64) std::trunc ((double) fileLength / (fileRate / deviceRate)));

    const auto* samples = adapter.getWave().getReadPointer (0);
    const std::vector<float> wave (samples, samples + adapter.getLength());
    const auto peak = SignalMeasure::peakFrequency (wave, deviceRate, 512, 4096, 100.0, 2000.0);
    // The parabolic peak estimate is far finer than this; a wave left at the file's rate
    // would show 441 x 48000 / 44100 = 480 Hz.
    EXPECT_NEAR (peak, frequency, 1.0);

    // Equal rates still pass through the interpolator, which delays by two samples.
    if (fileRate == deviceRate)
    {
        EXPECT_FLOAT_EQ (samples[1000], sine[998]);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, WaveResampling,
                          ::testing::Values (Resampling { 44100.0, 48000.0 }, Resampling { 48000.0, 44100.0 },
                                             Resampling { 48000.0, 48000.0 }, Resampling { 96000.0, 32000.0 }));

TEST (WaveLoad, NonFiniteSamplesBecomeSilence)
{
    constexpr int length = 4800;
    auto clean = TestWaves::makeBuffer (2, length, [] (int channel, int i) { return std::sin (0.05 * i + channel); });
    auto damaged = clean;
    const std::vector<std::pair<int, float>> badSamples {
        { 100, std::numeric_limits<float>::quiet_NaN() },
        { 2000, std::numeric_limits<float>::infinity() },
        { 4799, -std::numeric_limits<float>::infinity() },
    };

    for (const auto& [index, value] : badSamples)
    {
        damaged.setSample (1, index, value);
        clean.setSample (1, index, 0.0f);
    }

    WaveToVelmar fromDamaged, fromClean;
    ASSERT_TRUE (load (fromDamaged, damaged, 44100.0, 48000.0).wasOk());
    ASSERT_TRUE (load (fromClean, clean, 44100.0, 48000.0).wasOk());

    // Exactly the wave of the same file with zeros in place of the bad samples: the damage
    // neither spreads through the interpolator nor touches the other channel.
    const auto& a = fromDamaged.getWave();
    const auto& b = fromClean.getWave();
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << " sample " << i;
}

// Finds the byte offset of the 32-bit size field of a WAV file's "data" chunk.
size_t dataSizeOffset (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());

    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
            return i + 4;

    return 0;
}

TEST (WaveLoad, AHeaderClaimingMoreThanTheFileHoldsIsCutBackToTheFile)
{
    constexpr int realFrames = 3000;
    const auto original = ramp (2, realFrames);
    auto bytes = TestWaves::wavBytes (original, 48000.0, 16);
    const auto sizeField = dataSizeOffset (bytes);
    ASSERT_GT (sizeField, 0u);

    // Two gigabytes of audio declared in a file of twelve kilobytes.
    const uint32_t claimedBytes = 0x7ffffff0;
    std::memcpy (static_cast<char*> (bytes.getData()) + sizeField, &claimedBytes, 4);
    auto reader = TestWaves::wavReader (bytes);
    ASSERT_GT (reader->lengthInSamples, 100 * realFrames);

    WaveToVelmar adapter;
    ASSERT_TRUE (loadFromReader (adapter, *reader, 48000.0).wasOk());

    // The file's header bytes count as frames at most, so the wave may run past the real
    // frames by the header's size in frames, never by the claimed length.
    const auto headerFrames = (juce::int64) (sizeField + 4) / 4;
    EXPECT_GE (adapter.getLength(), realFrames);
    EXPECT_LE (adapter.getLength(), realFrames + headerFrames);
}
} // namespace
