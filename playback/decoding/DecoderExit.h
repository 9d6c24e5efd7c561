#pragma once

#include <sys/resource.h>

// How a decoder process ended, and the one sentence the user reads about it. Every place that
// reports a decoder's end (the loader, the tools) goes through here, so the same ending always
// reads the same.
namespace DecoderExit
{
enum class Ending
{
    finished,          // it wrote the end of the audio and exited
    crashed,           // it died on the file's data (a segmentation fault, an abort, output cut short)
    outOfLimits,       // it hit its memory or CPU limit, or its system call filter
    stalled,           // it sent nothing for too long and was killed here
    stoppedFromOutside // something else killed it
};

// The ending of a decoder that closed its output before the end of the audio, from its wait
// status and the CPU time it used (a decoder killed when its hard CPU limit ran out is told from
// one killed by someone else by that time).
Ending classify (int waitStatus, const rusage& usage, int cpuSecondsAllowed);

// "Velmar could not decode this file: ..." for each ending but finished.
const char* reasonFor (Ending ending);
} // namespace DecoderExit
