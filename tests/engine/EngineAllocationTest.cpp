// Where the engine takes memory. Creation, when memory runs out at each of its allocations
// in turn: the status is -9999, the handle is left without instance and nothing else stays
// allocated. Streaming: the real-time operations allocate nothing at all.
//
// This file replaces the global allocation functions for the whole test program. They
// behave as usual (malloc / free) except while a test arms them: then every nothrow
// allocation is recorded and the chosen one fails, and every allocation is counted.
#include "EngineState.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
struct AllocationFaults
{
    bool armed = false;
    int failAt = -1; // index of the nothrow allocation that fails; -1: none
    int made = 0;    // nothrow allocations attempted while armed
    std::array<void*, 1024> live {};
    int liveCount = 0;
    long allAllocations = 0; // of any kind while armed
};

AllocationFaults faults;

void forget (void* p)
{
    for (int i = 0; i < faults.liveCount; ++i)
        if (faults.live[(size_t) i] == p)
        {
            faults.live[(size_t) i] = faults.live[(size_t) --faults.liveCount];
            return;
        }
}

void* allocateWithoutThrowing (std::size_t size)
{
    if (! faults.armed)
        return std::malloc (size == 0 ? 1 : size);
    ++faults.allAllocations;
    if (faults.made++ == faults.failAt)
        return nullptr;
    void* p = std::malloc (size == 0 ? 1 : size);
    if (p != nullptr && faults.liveCount < (int) faults.live.size())
        faults.live[(size_t) faults.liveCount++] = p;
    return p;
}

void* allocateOrThrow (std::size_t size)
{
    if (faults.armed)
        ++faults.allAllocations;
    void* p = std::malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    forget (p);
    std::free (p);
}

void arm (int failAt)
{
    faults = AllocationFaults {};
    faults.armed = true;
    faults.failAt = failAt;
}

void disarm()
{
    faults.armed = false;
}
} // namespace

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateWithoutThrowing (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateWithoutThrowing (size);
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}

namespace
{
int allocationsOfOneCreate (int sampleRate, int channels)
{
    Velmar* handle = nullptr;
    arm (-1);
    const int status = createVelmar (&handle, sampleRate, channels);
    disarm();
    EXPECT_EQ (status, VelmarStatus::ok);
    const int count = faults.made;
    EXPECT_EQ (faults.liveCount, count) << "every allocation of a create is kept";
    destroyVelmar (&handle);
    EXPECT_EQ (faults.liveCount, 0) << "destroy releases every allocation of the create";
    return count;
}

class AllocationFailure : public ::testing::TestWithParam<int>
{};

TEST_P (AllocationFailure, EachFailedAllocationReleasesEverything)
{
    const int channels = GetParam();
    const int count = allocationsOfOneCreate (48000, channels);
    // Handle, state, two transforms of four tables each, and the buffers' block.
    ASSERT_GE (count, 11);

    for (int failAt = 0; failAt < count; ++failAt)
    {
        Velmar* handle = nullptr;
        arm (failAt);
        const int status = createVelmar (&handle, 48000, channels);
        disarm();

        ASSERT_EQ (status, VelmarStatus::outOfMemory) << "allocation " << failAt;
        if (failAt == 0)
        {
            EXPECT_EQ (handle, nullptr);
            EXPECT_EQ (faults.liveCount, 0);
            continue;
        }
        ASSERT_NE (handle, nullptr) << failAt;
        EXPECT_EQ (handle->instance, nullptr) << failAt;
        EXPECT_EQ (faults.liveCount, 1) << "only the handle may remain after failing at " << failAt;
        EXPECT_EQ (handle->getFramesNeeded(), VelmarStatus::notInitialised);
        EXPECT_EQ (destroyVelmar (&handle), VelmarStatus::instanceDoesNotExist);
        EXPECT_EQ (handle, nullptr);
        EXPECT_EQ (faults.liveCount, 0) << failAt;
    }
}

INSTANTIATE_TEST_SUITE_P (Channels, AllocationFailure, ::testing::Values (1, 2, 8));

TEST (AllocationFailureOnRateChange, LeavesNoInstance)
{
    // A rebuild makes a create's allocations less the handle's; the last of them is the buffers' block.
    const int lastOfRebuild = allocationsOfOneCreate (96000, 2) - 2;
    Velmar* handle = nullptr;
    ASSERT_EQ (createVelmar (&handle, 44100, 2), VelmarStatus::ok);

    arm (lastOfRebuild);
    EXPECT_EQ (handle->setSampleRate (96000), VelmarStatus::ok);
    disarm();

    EXPECT_EQ (handle->instance, nullptr);
    EXPECT_EQ (faults.liveCount, 0);
    EXPECT_EQ (handle->process(), VelmarStatus::notInitialised);
    EXPECT_EQ (destroyVelmar (&handle), VelmarStatus::instanceDoesNotExist);
}
struct StreamingCase
{
    float speedPercent;
    float pitchPercent;
    float formantSemitones;
    int part = PartChoice::all; // any other part runs with the band focus on as well
};

class StreamingAllocations : public ::testing::TestWithParam<StreamingCase>
{};

// Covers every synthesis mode: repeated frames (slow), groups (fast), pitch band limit,
// formant shift, freeze, the flush padding, and the part with the band focus.
TEST_P (StreamingAllocations, RealTimeOperationsAllocateNothing)
{
    const auto c = GetParam();
    constexpr int channels = 2;
    Velmar* handle = nullptr;
    ASSERT_EQ (createVelmar (&handle, 44100, channels), VelmarStatus::ok);
    std::vector<float> input ((size_t) EngineState::ringSize * channels);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) ((i * 7919u) % 2000u) / 1000.0f - 1.0f;
    std::vector<float> output ((size_t) EngineState::ringSize * channels);

    arm (-1);
    handle->setSpeedPercent (c.speedPercent);
    handle->setPitchPercent (c.pitchPercent);
    handle->setFormantSemitones (c.formantSemitones);
    if (c.part != PartChoice::all)
    {
        VelmarPart part;
        part.part = c.part;
        part.position = -0.5f;
        EXPECT_EQ (setVelmarPart (handle, part), VelmarStatus::ok);
        EXPECT_EQ (setVelmarFocus (handle, 200.0f, 5000.0f), VelmarStatus::ok);
    }
    handle->reset();
    for (int round = 0; round < 60; ++round)
    {
        if (round == 30)
            handle->setFreeze (true);
        if (round == 34)
            handle->setFreeze (false);
        handle->pushInput (input.data(), handle->getFramesNeeded(), round % 4);
        handle->process();
        handle->pullOutput (output.data(), handle->getOutputAvailable());
    }
    handle->flush();
    handle->pullOutput (output.data(), handle->getOutputAvailable());
    disarm();

    EXPECT_EQ (faults.allAllocations, 0);
    destroyVelmar (&handle);
}

INSTANTIATE_TEST_SUITE_P (Modes, StreamingAllocations,
                          ::testing::Values (StreamingCase { 100.0f, 100.0f, 0.0f },
                                             StreamingCase { 40.0f, 100.0f, 0.0f }, StreamingCase { 300.0f, 100.0f, 5.0f },
                                             StreamingCase { 100.0f, 170.0f, -7.0f },
                                             StreamingCase { 150.0f, 60.0f, 12.0f },
                                             StreamingCase { 50.0f, 75.0f, 3.0f, PartChoice::position }));
} // namespace
