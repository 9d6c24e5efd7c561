// Replays the committed loader corpus (fuzz/corpus/loader) through the libFuzzer target's
// harness: every input that once found new coverage in the decoders, or a fault since mended,
// loads with a reason or with finite, bounded samples.
#include "LoaderFuzzHarness.h"
#include "helpers/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
TEST (FuzzCorpus, EveryLoaderInputFailsWithAReasonOrLoadsFiniteSamples)
{
    // The seeds alone are a file of each format; fewer means a broken path.
    EXPECT_GT (replayFuzzCorpus (VELMAR_FUZZ_CORPUS_DIR "/loader", runLoaderFuzzInput), 10u);
}
} // namespace
