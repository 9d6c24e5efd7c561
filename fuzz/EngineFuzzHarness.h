#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Drives one engine through the operations that fuzz bytes describe: a sample rate and
// channel count (valid or not), then any order of pushes and pulls of any length, process,
// flush, reset, freeze, setSampleRate and every setter, with values that include NaN,
// +/-inf, huge and denormal numbers, and samples that include NaN, inf and 1e30.
//
// Checks the engine's invariants on the way and returns the first one broken ("" if none):
// - every sample pulled is finite, whatever was pushed (non-finite input counts as 0);
// - every call does bounded work: a process call runs at most 16 output hops (its inverse
//   transforms are counted) and no more analyses than the input held covers; a flush at
//   most 256 hops;
// - the counters stay within the rings, and status codes are among the documented ones.
//
// Shared by the libFuzzer target (fuzz/EngineFuzzer.cpp) and the corpus replay test in the
// normal suite, so both check exactly the same things. Plain C++, no sanitizer needed.
std::string runEngineFuzzInput (const uint8_t* data, size_t size);
