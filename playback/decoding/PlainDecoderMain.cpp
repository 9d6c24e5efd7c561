// velmar-decode-plain FILE [FRAME]: the formats the framework reads (WAV, AIFF, FLAC), without
// FFmpeg's libraries, so that it starts in a fraction of velmar-decode's time.
#include "DecoderRun.h"

int main (int argc, char* argv[])
{
    return runDecoder (argc, argv, nullptr);
}
