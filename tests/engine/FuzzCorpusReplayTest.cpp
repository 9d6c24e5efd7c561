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
    // The corpus is committed with a few dozen inputs; none found means a broken path.
    EXPECT_GT (replayFuzzCorpus (VELMAR_FUZZ_CORPUS_DIR "/engine", runEngineFuzzInput), 10u);
}
} // namespace
