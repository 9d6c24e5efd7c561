/*
 * Turns a decoder's wait status and CPU use into an Ending, and an Ending into the sentence shown
 * to the user. A normal exit counts as out of limits only with the protocol's out-of-memory code;
 * any other exit before the end of the audio is a crash.
 */
#include "DecoderExit.h"

#include "DecoderProtocol.h"

#include <csignal>
#include <sys/wait.h>

namespace DecoderExit
{
Ending classify (int waitStatus, const rusage& usage, int cpuSecondsAllowed)
{
    if (WIFEXITED (waitStatus))
        return WEXITSTATUS (waitStatus) == DecoderProtocol::exitOutOfMemory ? Ending::outOfLimits : Ending::crashed;

    if (! WIFSIGNALED (waitStatus))
        return Ending::crashed;

    switch (WTERMSIG (waitStatus))
    {
        case SIGSYS:  // the system call filter
        case SIGXCPU: // the soft CPU limit
        case SIGXFSZ: return Ending::outOfLimits;

        case SIGKILL:
        {
            // Only whole seconds count. With 30 allowed, the hard limit kills at 35, which gives
            // outOfLimits; a kill after 3 seconds gives stoppedFromOutside.
            const auto cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
            return cpuSeconds >= cpuSecondsAllowed ? Ending::outOfLimits : Ending::stoppedFromOutside;
        }

        case SIGTERM:
        case SIGINT:
        case SIGHUP:
        case SIGQUIT:
        // SIGPIPE means the reader had gone.
        case SIGPIPE: return Ending::stoppedFromOutside;

        default: return Ending::crashed;
    }
}

const char* reasonFor (Ending ending)
{
    switch (ending)
    {
        case Ending::crashed: return "Velmar could not decode this file: the decoder stopped on damaged data";
        case Ending::outOfLimits:
            return "Velmar could not decode this file: the file needs more than Velmar allows a decoder";
        case Ending::stalled: return "Velmar could not decode this file: the decoder stopped responding";
        case Ending::stoppedFromOutside: return "Velmar could not decode this file: the decoder was stopped";
        case Ending::finished: break;
    }

    // finished, and any value not listed, give an empty string.
    return "";
}
} // namespace DecoderExit
