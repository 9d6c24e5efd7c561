#pragma once

#include "WaveLoader.h"
#include "WaveToVelmar.h"
#include "helpers/TestWaves.h"

#include <vector>

// Shared by the adapter tests: loading made-up waves, reading back what the adapter fed an
// engine, and rendering blocks the way the audio callback and the save render do.
namespace AdapterTestSupport
{
// Loads `buffer`, stored as a float WAV at fileRate, into the adapter at deviceRate.
juce::Result load (WaveToVelmar& adapter, const juce::AudioBuffer<float>& buffer, double fileRate, double deviceRate);

// Decodes what a reader holds at deviceRate, as the player's loading thread does, and installs it
// in the adapter; a refused load leaves the adapter as it was.
juce::Result loadFromReader (WaveToVelmar& adapter, juce::AudioFormatReader& reader, double deviceRate);

// A ramp 1000, 1001, 1002, ... on every channel: each sample's value names its position, and
// no value is near the silence an out-of-bounds or uninitialised read would most likely give.
juce::AudioBuffer<float> ramp (int numChannels, int numSamples);

// The samples of one channel that the adapter pushed into an engine since its last reset, in
// the order the engine took them (a backwards block enters last frame first). Silence the
// engine added itself while draining is left out. Valid while fewer frames than the engine's
// input ring holds have been pushed.
std::vector<float> pushedSamples (const Velmar& engine, int channel = 0);

// Device blocks of numChannels x blockSize rendered with renderNextBlock, one after the other.
juce::AudioBuffer<float> renderRealtime (WaveToVelmar& adapter, int numChannels, int blockSize, int numBlocks);

// Blocks rendered with renderOfflineBlock until the adapter stops (at most maxBlocks), each
// block's valid samples appended, as the save render writes them.
juce::AudioBuffer<float> renderOffline (WaveToVelmar& adapter, int maxBlocks);

// An engine handle of our own, for reference runs outside the adapter.
VelmarPtr makeEngine (int sampleRate, int numChannels);
}

// A reader with a header and contents chosen by the test: lengths, rates and channel counts
// that no well-formed file has, and a read that can be made to fail.
class ScriptedReader : public juce::AudioFormatReader
{
public:
    ScriptedReader (double rate, int channels, juce::int64 declaredLength, juce::AudioBuffer<float> contents = {});

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    bool failReads = false;
    juce::int64 samplesRead = 0;

private:
    juce::AudioBuffer<float> contents;
};
