#include "AdapterTestSupport.h"
#include "helpers/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace AdapterTestSupport;

namespace
{
TEST (AllocationCounter, SeesHeapBlocksAndOperatorNew)
{
    AllocationCounter::start();
    juce::AudioBuffer<float> buffer (2, 4096);
    auto vector = std::make_unique<std::vector<int>> (100);
    const auto counted = AllocationCounter::stop();

    // Without this the test below could pass because nothing is being counted.
    EXPECT_GE (counted, 3);
}

struct SteadyCase
{
    const char* name;
    float speedControl;
    bool loop;
    bool freezeHalfway;
};

class SteadyRealtimeRender : public ::testing::TestWithParam<SteadyCase>
{
};

TEST_P (SteadyRealtimeRender, AllocatesNothing)
{
    const auto& row = GetParam();
    WaveToVelmar adapter;
    ASSERT_TRUE (load (adapter, ramp (2, 20000), 48000.0, 48000.0).wasOk());
    adapter.speedControl = row.speedControl;
    adapter.loop = row.loop;
    adapter.pitchA = 3.0f;
    adapter.pitchB = -4.0f;
    adapter.formantA = -2.0f;
    adapter.mixAmount = 0.4f;
    adapter.setTransportState (WaveToVelmar::playing);

    constexpr int blockSize = 512;
    juce::AudioBuffer<float> block (2, blockSize);
    const juce::AudioSourceChannelInfo info (&block, 0, blockSize);

    // The first block gives blockB the device block's shape; after that nothing may allocate.
    adapter.renderNextBlock (info);

    AllocationCounter::start();

    // 200 blocks of 512 run well past the 20000-sample wave, so a loop wraps several times.
    for (int b = 0; b < 200; ++b)
    {
        if (row.freezeHalfway && b == 100)
            adapter.freeze = true;

        adapter.renderNextBlock (info);
    }

    EXPECT_EQ (AllocationCounter::stop(), 0);
    EXPECT_EQ (adapter.state.load(), WaveToVelmar::playing);
}

INSTANTIATE_TEST_SUITE_P (
    Settings, SteadyRealtimeRender,
    ::testing::Values (SteadyCase { "LoopedForwards", 3.0f, true, false },
                       SteadyCase { "LoopedBackwards", -20.0f, true, false },
                       SteadyCase { "FrozenHalfway", 0.0f, true, true }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
