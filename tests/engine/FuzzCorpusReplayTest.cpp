// Replays the committed fuzz corpus (fuzz/corpus/engine) through the same harness as the
// libFuzzer target, built with the normal compiler: every input that once found new
// coverage, or a fault since mended, keeps every engine invariant.
#include "EngineFuzzHarness.h"
#include "helpers/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
TEST (FuzzCorpus, EveryEngineInputKeepsTheInvariants)
{
    const auto inputs = readFuzzCorpus (VELMAR_FUZZ_CORPUS_DIR "/engine");

    for (const auto& input : inputs)
        EXPECT_EQ (runEngineFuzzInput (input.bytes.data(), input.bytes.size()), "") << input.name;

    // The corpus is committed with a few dozen inputs; none found means a broken path.
    EXPECT_GT (inputs.size(), 10u);
}
} // namespace
