#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The inputs of one committed fuzz corpus (fuzz/corpus/TARGET), for the tests that replay them
// through the same harness as the libFuzzer target, built with the normal compiler.
struct FuzzCorpusInput
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every file in the folder, in name order; none when the folder is missing.
inline std::vector<FuzzCorpusInput> readFuzzCorpus (const std::filesystem::path& folder)
{
    std::vector<FuzzCorpusInput> inputs;

    if (! std::filesystem::is_directory (folder))
        return inputs;

    for (const auto& entry : std::filesystem::directory_iterator (folder))
    {
        if (! entry.is_regular_file())
            continue;

        std::ifstream file (entry.path(), std::ios::binary);
        inputs.push_back (
            { entry.path().filename().string(),
              std::vector<uint8_t> ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>()) });
    }

    std::sort (inputs.begin(), inputs.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
    return inputs;
}

// Runs every input of the corpus through a harness, which returns the invariant an input broke
// ("" for none): each input that breaks one fails the test, named. Returns how many inputs there
// were, so that the test can tell a corpus found from a broken path.
template <typename Harness>
size_t replayFuzzCorpus (const std::filesystem::path& folder, Harness harness)
{
    const auto inputs = readFuzzCorpus (folder);

    for (const auto& input : inputs)
        EXPECT_EQ (harness (input.bytes.data(), input.bytes.size()), "") << input.name;

    return inputs.size();
}
