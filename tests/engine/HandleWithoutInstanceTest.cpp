// A handle whose instance is missing refuses every operation without touching memory.
#include "Velmar.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A label, printed when a check fails, paired with a call that returns the engine's int status.
struct Operation
{
    const char* name;
    std::function<int (Velmar&)> call;
};

TEST (HandleWithoutInstance, EveryCheckedOperationSaysNotInitialised)
{
    // The null-buffer entries pass a count of 1 and still expect notInitialised. So the missing
    // instance must be reported before any buffer argument is looked at.
    float frames[16] = {};
    const std::vector<Operation> operations {
        { "reset", [] (Velmar& v) { return v.reset(); } },
        { "process", [] (Velmar& v) { return v.process(); } },
        { "flush", [] (Velmar& v) { return v.flush(); } },
        { "getOutputAvailable", [] (Velmar& v) { return v.getOutputAvailable(); } },
        { "getFramesNeeded", [] (Velmar& v) { return v.getFramesNeeded(); } },
        { "pullOutput", [&] (Velmar& v) { return v.pullOutput (frames, 1); } },
        { "pullOutput null", [] (Velmar& v) { return v.pullOutput (nullptr, 0); } },
        { "pushInput", [&] (Velmar& v) { return v.pushInput (frames, 1, PushOrder::forward); } },
        { "pushInput null", [] (Velmar& v) { return v.pushInput (nullptr, 1, PushOrder::forward); } },
        { "setPitchSemitones", [] (Velmar& v) { return v.setPitchSemitones (3.0f); } },
        { "setPitchPercent", [] (Velmar& v) { return v.setPitchPercent (150.0f); } },
        { "setFormantSemitones", [] (Velmar& v) { return v.setFormantSemitones (3.0f); } },
        { "setFormantPercent", [] (Velmar& v) { return v.setFormantPercent (150.0f); } },
        { "setSpeedPercent", [] (Velmar& v) { return v.setSpeedPercent (150.0f); } },
        { "getNumChannels", [] (Velmar& v) { return v.getNumChannels(); } },
    };

    // A default-constructed handle, which the checks below show has no instance both before and
    // after every call.
    Velmar handle;
    for (const auto& op : operations)
        EXPECT_EQ (op.call (handle), VelmarStatus::notInitialised) << op.name;
    EXPECT_EQ (handle.instance, nullptr);
}

TEST (HandleWithoutInstance, SampleRateAndFreezeDoNothing)
{
    Velmar handle;
    // setSampleRate reports ok without creating anything. setFreeze returns nothing, so only the
    // instance staying null can be checked.
    EXPECT_EQ (handle.setSampleRate (44100), VelmarStatus::ok);
    EXPECT_EQ (handle.instance, nullptr);
    handle.setFreeze (true);
    handle.setFreeze (false);
    EXPECT_EQ (handle.instance, nullptr);
}
} // namespace
