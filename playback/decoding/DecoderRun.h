#pragma once

#include "DecodedStream.h"

// A decoder program's whole run, `PROGRAM FILE [FRAME]`: decodes one audio file for the player,
// in a process of its own, and writes its samples to standard output (DecoderProtocol.h). It opens
// the file, then confines itself to reading that descriptor and writing its output
// (DecoderConfinement.h) before any byte of the file is parsed: a decoding library that a damaged
// file crashes, hangs or takes over ends only this process, and the player reports the file as
// undecodable and carries on. Returns the process's exit status.
//
// Two programs run it: velmar-decode reads every format, the recorded ones through `recorded`
// (FfmpegStream::open); velmar-decode-plain reads the framework's formats alone (null), without
// FFmpeg's libraries, whose loading was most of a decoder's start.
int runDecoder (int argc, char* argv[], RecordedFormatOpener recorded);
