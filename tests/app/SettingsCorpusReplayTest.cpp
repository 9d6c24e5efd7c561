// Replays the committed settings corpus (fuzz/corpus/settings) through the libFuzzer target's
// harness: every input that once found new coverage in the reader or the parser is read or
// refused with a reason, and what the program writes back is read again unchanged.
#include "SettingsFuzzHarness.h"
#include "helpers/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
TEST (FuzzCorpus, EverySettingsInputIsReadOrRefusedAndRoundTrips)
{
    // The seeds alone are the program's own files and a few damaged ones; fewer means a broken path.
    EXPECT_GT (replayFuzzCorpus (VELMAR_FUZZ_CORPUS_DIR "/settings", runSettingsFuzzInput), 10u);
}
} // namespace
