#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Loads fuzz bytes as an audio file the way the decoder process does (DecoderMain: the
// program's formats, openDecodedStream) and decodes it as a load does (decodeWave: the rate,
// channel, length and memory checks, resampling to 48 kHz). The first byte picks the extension
// among those the program registers (wav, aiff, flac, ogg, mp3); the rest is the file.
//
// Returns the first invariant broken ("" if none): a load either fails with a reason or gives a
// wave whose samples are all finite and within VelmarLimits::maxInputMagnitude. Work and memory
// out of proportion to the input (a length or rate trusted from a header) are the fuzzer's
// time and memory limits to catch, crashes and undefined behaviour the sanitizers'.
//
// Shared by the libFuzzer target (fuzz/LoaderFuzzer.cpp) and the corpus replay test.
std::string runLoaderFuzzInput (const uint8_t* data, size_t size);
