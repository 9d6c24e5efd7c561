#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads fuzz bytes as a settings file through SettingsFileReader::parse, as the program does at
// start, and restores the properties from what it accepts as the main window does.
//
// Returns the first invariant broken ("" if none):
// - a refused text always comes with a reason;
// - what the program writes back from an accepted document is accepted again, unchanged, so
//   one start can never leave a file that the next start refuses.
// Stack overflows, leaks and undefined behaviour are the sanitizers' to report.
//
// Shared by the libFuzzer target (fuzz/SettingsFuzzer.cpp) and the corpus replay test.
std::string runSettingsFuzzInput (const uint8_t* data, size_t size);
