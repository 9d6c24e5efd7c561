// Creation by sample rate and channel count: the sizes table, the order of the checks, and
// what create, setSampleRate and destroy leave behind.
#include "EngineState.h"
#include "Velmar.h"

#include <gtest/gtest.h>

namespace
{
// One row of the rate table. Only fftSize, the reference rate and the bass bin count are given;
// the test derives the bin count, the bass size and the hop from fftSize.
struct SizeRow
{
    int sampleRate;
    int fftSize;
    float referenceRate;
    // Not derived from fftSize: rows with fftSize 4096 give 104 bass bins up to 191999 Hz but 52
    // from 192000 Hz on.
    int numBassBins;
};

// Combine crosses each of the nine rows with 1 and 8 channels, giving eighteen cases.
class SizesByRate : public ::testing::TestWithParam<std::tuple<SizeRow, int>>
{};

TEST_P (SizesByRate, FollowTheRateRow)
{
    const auto [row, channels] = GetParam();
    Velmar* handle = nullptr;
    ASSERT_EQ (createVelmar (&handle, row.sampleRate, channels), VelmarStatus::ok);
    ASSERT_NE (handle, nullptr);
    ASSERT_NE (handle->instance, nullptr);
    const EngineState& s = *handle->instance;

    // Worked through for the 48001 row: fftSize 2048 gives 1024 bins, a bass transform of 4096 and
    // a hop of 512.
    EXPECT_EQ (s.fftSize, row.fftSize);
    EXPECT_EQ (s.numBins, row.fftSize / 2);
    EXPECT_EQ (s.bassFftSize, 2 * row.fftSize);
    EXPECT_EQ (s.hopSize, row.fftSize / 4);
    EXPECT_EQ (s.numBassBins, row.numBassBins);
    // The reference's reciprocal is a rounded float constant.
    EXPECT_NEAR (s.rateScale, (float) row.sampleRate / row.referenceRate, 1e-6f);
    EXPECT_FLOAT_EQ (s.sampleRate, (float) row.sampleRate);
    EXPECT_EQ (s.numChannels, channels);
    EXPECT_EQ (handle->getNumChannels(), channels);

    // A fresh instance starts neutral: speed, pitch ratio and formant factor at 1, and not frozen.
    EXPECT_EQ (s.speed, 1.0f);
    EXPECT_EQ (s.pitchRatio, 1.0f);
    EXPECT_EQ (s.formantFactor, 1.0f);
    EXPECT_FALSE (s.frozen);
    // No setter has run yet, so all three last-set fields still hold the same starting value,
    // -10003.
    EXPECT_EQ (s.lastPitchSemitones, -10003.0f);
    EXPECT_EQ (s.lastSpeedPercent, -10003.0f);
    EXPECT_EQ (s.lastFormantSemitones, -10003.0f);
    EXPECT_EQ (s.mainTransform.getSize(), row.fftSize);
    EXPECT_EQ (s.bassTransform.getSize(), 2 * row.fftSize);

    // Before its first process call, a new instance asks for two main frames, e.g. 2 * 1024 = 2048
    // frames at 44100 Hz.
    EXPECT_EQ (handle->getFramesNeeded(), 2 * row.fftSize);
    EXPECT_EQ (handle->getOutputAvailable(), 0);

    // Destroy takes the address of the pointer so it can also set the caller's pointer to null.
    EXPECT_EQ (destroyVelmar (&handle), VelmarStatus::ok);
    EXPECT_EQ (handle, nullptr);
}

// Rows at and next to each boundary of the table, with the fewest and most channels.
INSTANTIATE_TEST_SUITE_P (
    RateRows, SizesByRate,
    ::testing::Combine (::testing::Values (SizeRow { 32000, 1024, 44100.0f, 56 }, SizeRow { 44100, 1024, 44100.0f, 56 },
                                           SizeRow { 48000, 1024, 44100.0f, 56 }, SizeRow { 48001, 2048, 64000.0f, 80 },
                                           SizeRow { 87999, 2048, 64000.0f, 80 }, SizeRow { 88000, 4096, 96000.0f, 104 },
                                           SizeRow { 191999, 4096, 96000.0f, 104 }, SizeRow { 192000, 4096, 192000.0f, 52 },
                                           SizeRow { 196000, 4096, 192000.0f, 52 }),
                        ::testing::Values (1, 8)));

// A rate and channel pair, with the status create must return for it.
struct RefusedCreate
{
    int sampleRate;
    int channels;
    int status;
};

class RefusedCreates : public ::testing::TestWithParam<RefusedCreate>
{};

// A refused create still hands out a handle, without instance, so later calls say -9996.
TEST_P (RefusedCreates, LeaveAHandleWithoutInstance)
{
    const auto c = GetParam();
    Velmar* handle = nullptr;
    // Create returns the refusal status, yet it still writes a non-null handle.
    EXPECT_EQ (createVelmar (&handle, c.sampleRate, c.channels), c.status);
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->instance, nullptr);
    EXPECT_EQ (handle->process(), VelmarStatus::notInitialised);
    // Destroy reports the missing instance, but it still sets the caller's pointer to null.
    EXPECT_EQ (destroyVelmar (&handle), VelmarStatus::instanceDoesNotExist);
    EXPECT_EQ (handle, nullptr);
}

// Rates just outside 32000 to 196000, plus zero and negative rates. Channel counts around the
// accepted 1 to 8, which the sizes test covers at both ends.
INSTANTIATE_TEST_SUITE_P (RatesAndChannels, RefusedCreates,
                          ::testing::Values (RefusedCreate { 31999, 2, VelmarStatus::incompatibleSampleRate },
                                             RefusedCreate { 196001, 2, VelmarStatus::incompatibleSampleRate },
                                             RefusedCreate { 0, 2, VelmarStatus::incompatibleSampleRate },
                                             RefusedCreate { -44100, 2, VelmarStatus::incompatibleSampleRate },
                                             RefusedCreate { 44100, 0, VelmarStatus::incorrectChannelCount },
                                             RefusedCreate { 44100, 9, VelmarStatus::incorrectChannelCount },
                                             RefusedCreate { 44100, -1, VelmarStatus::incorrectChannelCount },
                                             // The rate is checked first.
                                             RefusedCreate { 0, 0, VelmarStatus::incompatibleSampleRate },
                                             RefusedCreate { 196001, 9, VelmarStatus::incompatibleSampleRate }));

// Speed is set to 50 % before the rebuild so the check below can show that the rebuild drops it,
// while the three channels carry over.
TEST (SetSampleRate, RebuildsForTheNewRateKeepingTheChannels)
{
    Velmar* handle = nullptr;
    ASSERT_EQ (createVelmar (&handle, 44100, 3), VelmarStatus::ok);
    handle->setSpeedPercent (50.0f);

    EXPECT_EQ (handle->setSampleRate (96000), VelmarStatus::ok);
    ASSERT_NE (handle->instance, nullptr);
    // 96000 Hz falls in the 88000 to 191999 row: fftSize 4096 with 104 bass bins.
    EXPECT_EQ (handle->instance->fftSize, 4096);
    EXPECT_EQ (handle->instance->numBassBins, 104);
    EXPECT_EQ (handle->getNumChannels(), 3);
    // A fresh instance: parameters back at their defaults, priming asked for again.
    EXPECT_EQ (handle->instance->speed, 1.0f);
    EXPECT_EQ (handle->getFramesNeeded(), 2 * 4096);

    EXPECT_EQ (destroyVelmar (&handle), VelmarStatus::ok);
}

// 200000 Hz is above the 196000 Hz limit. The rebuild throws the old instance away and still
// returns ok.
TEST (SetSampleRate, ARefusedRateLeavesNoInstanceButReportsSuccess)
{
    Velmar* handle = nullptr;
    ASSERT_EQ (createVelmar (&handle, 44100, 2), VelmarStatus::ok);
    EXPECT_EQ (handle->setSampleRate (200000), VelmarStatus::ok);
    EXPECT_EQ (handle->instance, nullptr);
    // With no instance left, getNumChannels returns the notInitialised status in place of a count.
    EXPECT_EQ (handle->getNumChannels(), VelmarStatus::notInitialised);
    // Nothing to rebuild from any more.
    EXPECT_EQ (handle->setSampleRate (44100), VelmarStatus::ok);
    EXPECT_EQ (handle->instance, nullptr);
    EXPECT_EQ (destroyVelmar (&handle), VelmarStatus::instanceDoesNotExist);
    EXPECT_EQ (handle, nullptr);
}

// The handle lives on the stack here, so initialiseVelmar only builds the instance into it.
TEST (InitialiseVelmar, BuildsOnAHandleTheCallerAllocated)
{
    Velmar handle;
    EXPECT_EQ (initialiseVelmar (&handle, 48000, 2), VelmarStatus::ok);
    ASSERT_NE (handle.instance, nullptr);
    EXPECT_EQ (handle.instance->fftSize, 1024);

    // Initialising again replaces the instance instead of losing it.
    EXPECT_EQ (initialiseVelmar (&handle, 64000, 1), VelmarStatus::ok);
    ASSERT_NE (handle.instance, nullptr);
    // 64000 Hz falls in the 48001 to 87999 row, so fftSize is 2048.
    EXPECT_EQ (handle.instance->fftSize, 2048);
    EXPECT_EQ (handle.getNumChannels(), 1);

    // A refused re-initialise also drops the instance that was there, leaving none.
    EXPECT_EQ (initialiseVelmar (&handle, 64000, 9), VelmarStatus::incorrectChannelCount);
    EXPECT_EQ (handle.instance, nullptr);
    EXPECT_EQ (initialiseVelmar (nullptr, 64000, 1), VelmarStatus::instanceDoesNotExist);
}

// All three null cases: a null pointer-to-handle for destroy and for create, and a pointer to a
// null handle for destroy.
TEST (DestroyVelmar, RefusesMissingHandles)
{
    EXPECT_EQ (destroyVelmar (nullptr), VelmarStatus::instanceDoesNotExist);
    Velmar* none = nullptr;
    EXPECT_EQ (destroyVelmar (&none), VelmarStatus::instanceDoesNotExist);
    EXPECT_EQ (createVelmar (nullptr, 44100, 2), VelmarStatus::instanceDoesNotExist);
}
} // namespace
