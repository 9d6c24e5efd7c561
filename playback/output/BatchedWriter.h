#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Hands a writer the rendered blocks in runs of up to `runFrames`, turned into the writer's
// integers here, four samples at a time. The framework's float path turns 2,048 frames at a time,
// one sample at a time, and hands each of those runs to the file as its own system call: together
// some 3 % of a render's CPU. The integers are the framework's, bit for bit (the full-scale
// product rounded half to even, -1 and below the least integer, 1 and above the greatest), so
// every file of finite samples is the same byte for byte.
//
// Vorbis blocks its sound by how the samples arrive, so an Ogg file's writer still gets each block
// as its own run: the same file as before needs the same runs.
//
// A run is written whole or, like any refused write, not at all. One thread at a time.
class BatchedWriter
{
public:
    static constexpr int runFrames = 32768;

    BatchedWriter (juce::AudioFormatWriter& writer, int numChannels);

    // Takes `count` frames of each channel; writes when a run is full. False once a write failed.
    bool append (const float* const* channels, int count);
    // Writes what is held. False when that write failed.
    bool flush();

    // The writer's integers for `count` samples: what the framework's conversion gives.
    static void toWriterIntegers (const float* samples, int* integers, int count) noexcept;

private:
    juce::AudioFormatWriter& writer;
    const bool blockByBlock;
    std::vector<std::vector<int>> held; // per channel, runFrames each
    std::vector<const int*> heldPointers;
    int heldFrames = 0;
};
