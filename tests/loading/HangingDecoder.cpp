// A decoder that loops for ever on damaged data: part of the way into its output, it goes silent.
#include "FakeDecoderProtocol.h"

#include <sys/prctl.h>

#include <csignal>
#include <unistd.h>

int main()
{
    // Like the real decoder, it ends with the process that started it, whatever becomes of it.
    prctl (PR_SET_PDEATHSIG, SIGKILL);
    FakeDecoderProtocol::writeHeaderAndPartOfAChunk();

    for (;;)
        pause();
}
