// A decoder that dies as a codec library does on damaged data: part of the way into its output.
#include "FakeDecoderProtocol.h"

#include <cstdlib>

int main()
{
    FakeDecoderProtocol::writeHeaderAndPartOfAChunk();
    std::abort();
}
