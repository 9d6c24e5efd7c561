// Replays the committed fuzz corpus (fuzz/corpus/engine) through the same harness as the
// libFuzzer target, built with the normal compiler: every input that once found new
// coverage, or a fault since mended, keeps every engine invariant.
#include "EngineFuzzHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
TEST (FuzzCorpus, EveryEngineInputKeepsTheInvariants)
{
    const std::filesystem::path folder (VELMAR_FUZZ_CORPUS_DIR "/engine");
    ASSERT_TRUE (std::filesystem::is_directory (folder)) << folder;

    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
    {
        if (! entry.is_regular_file())
            continue;
        std::ifstream file (entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        EXPECT_EQ (runEngineFuzzInput (bytes.data(), bytes.size()), "") << entry.path().filename();
        ++replayed;
    }
    // The corpus is committed with a few dozen inputs; none found means a broken path.
    EXPECT_GT (replayed, 10);
}
} // namespace
