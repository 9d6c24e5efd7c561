// velmar-decode FILE [FRAME]: every format Velmar reads, the recorded ones through FFmpeg.
#include "DecoderRun.h"
#include "FfmpegStream.h"

int main (int argc, char* argv[])
{
    return runDecoder (argc, argv, FfmpegStream::open);
}
