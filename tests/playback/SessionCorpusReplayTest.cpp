// Replays the committed session corpus (fuzz/corpus/session) through the libFuzzer target's
// harness: the hostile files the practice features met (a list nested 60,000 levels deep,
// thousands of unnamed loops, megabyte names, escapes, text after the end) and every input that
// once found new coverage keep the session invariants.
#include "SessionFuzzHarness.h"
#include "helpers/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
TEST (FuzzCorpus, EverySessionInputIsReadOrRefusedAndRoundTrips)
{
    // The hand-made seeds alone are eight; fewer means a broken path.
    EXPECT_GE (replayFuzzCorpus (VELMAR_FUZZ_CORPUS_DIR "/session", runSessionFuzzInput), 8u);
}
} // namespace
