#pragma once

#include <cstdint>

// What velmar-decode may do once its file is open: read that descriptor, write its standard
// output (the pipe to the player), use memory and exit. Everything else (opening files, sockets,
// starting programs, more than its share of memory or CPU time) ends the process, which the
// player reports as a file that needs more than a decoder is allowed (DecoderExit).
namespace DecoderConfinement
{
// Address space a decoder may use: chunked decoding needs a small part of it.
constexpr uint64_t addressSpaceBytes = uint64_t (768) << 20;

// Confines the calling process for good: no core dumps, the limits above, every descriptor but
// the input and standard output closed, an empty environment, and a system call filter. Returns
// false when the system refused the filter (the other limits then hold alone).
bool confine (int inputDescriptor, int cpuSeconds);
} // namespace DecoderConfinement
