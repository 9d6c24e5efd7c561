#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads fuzz bytes as a session file, as the program reads a stored or imported session, fits it
// to a ten-second wave as the window does, and keeps it through the session store.
//
// Returns the first invariant broken ("" if none):
// - a refused text always comes with a reason, and the notice about it is one short line;
// - a session read holds at most what a person could make (Session::mostLoops loops and
//   Session::mostMarkers markers), each named, uniquely, within Session::longestName characters,
//   without control characters;
// - the notice is one line of at most 400 characters;
// - what the program writes from an accepted session reads back the same, with nothing left out
//   or renamed, also through the store on disk.
// Stack overflows, leaks and undefined behaviour are the sanitizers' to report.
//
// Shared by the libFuzzer target (fuzz/SessionFuzzer.cpp) and the corpus replay test.
std::string runSessionFuzzInput (const uint8_t* data, size_t size);
