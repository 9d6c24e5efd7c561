/*
 * Helpers for the adapter tests. `load` builds an in-memory WAV from a buffer and passes its
 * reader to `loadFromReader`, which prepares the wave through WaveLoader for the device rate.
 * `renderRealtime` and `renderOffline` drive the adapter one block at a time and join what each
 * block yields: the first uses caller-sized device blocks, the second the adapter's own offline
 * blocks until it stops. `pushedSamples` reads an engine's input ring directly, and ScriptedReader
 * serves test-chosen contents behind a header that need not match them.
 */
#include "AdapterTestSupport.h"

#include "EngineState.h"

#include <cstring>

namespace AdapterTestSupport
{
juce::Result load (WaveToVelmar& adapter, const juce::AudioBuffer<float>& buffer, double fileRate, double deviceRate)
{
    auto reader = TestWaves::wavReader (TestWaves::wavBytes (buffer, fileRate, 32));
    return loadFromReader (adapter, *reader, deviceRate);
}

juce::Result loadFromReader (WaveToVelmar& adapter, juce::AudioFormatReader& reader, double deviceRate)
{
    ReaderStream stream (reader);
    PreparedWave prepared;
    const auto result = WaveLoader::prepare (stream, deviceRate, prepared);

    // The wave is installed only on success, and the result is returned either way.
    if (result.wasOk())
        adapter.installWave (prepared);

    return result;
}

juce::AudioBuffer<float> ramp (int numChannels, int numSamples)
{
    // The lambda ignores the channel, so every channel holds the same values; for example, sample
    // 5 is 1005.
    return TestWaves::makeBuffer (numChannels, numSamples, [] (int, int i) { return 1000 + i; });
}

std::vector<float> pushedSamples (const Velmar& engine, int channel)
{
    const auto& state = *engine.instance;
    std::vector<float> samples;

    // Slots are scanned from 0 up to inputWrite in index order, and slots whose tag has a zero
    // real field are skipped.
    for (int i = 0; i < state.inputWrite; ++i)
        if (state.tagDataFeed[(size_t) i].real != 0)
            samples.push_back (state.inputFeed[(size_t) channel][(size_t) i]);

    return samples;
}

juce::AudioBuffer<float> renderRealtime (WaveToVelmar& adapter, int numChannels, int blockSize, int numBlocks)
{
    juce::AudioBuffer<float> output (numChannels, blockSize * numBlocks);
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        // Each block is cleared first, so any sample the adapter does not write reads as zero
        // rather than as the previous block's data.
        block.clear();
        adapter.renderNextBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize));

        // Block b lands at b * blockSize; with 480-sample blocks, block 2 starts at 960.
        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
    }

    return output;
}

juce::AudioBuffer<float> renderOffline (WaveToVelmar& adapter, int maxBlocks)
{
    // Channels are copied from getBlockA up to the wave's channel count, not a device's.
    const auto numChannels = adapter.getWave().getNumChannels();
    juce::AudioBuffer<float> output (numChannels, 0);

    // The state is checked before every block, so an adapter that has already stopped gives an
    // empty buffer.
    for (int b = 0; b < maxBlocks && adapter.getState() != WaveToVelmar::stopped; ++b)
    {
        const auto count = adapter.renderOfflineBlock();
        const auto start = output.getNumSamples();
        // count is the number of valid samples in blockA, and resizing keeps what is already
        // there, so a short last block adds only its valid part.
        output.setSize (numChannels, start + count, true);

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, start, adapter.getBlockA(), channel, 0, count);
    }

    return output;
}

VelmarPtr makeEngine (int sampleRate, int numChannels)
{
    VelmarPtr engine (new Velmar);
    initialiseVelmar (engine.get(), sampleRate, numChannels);
    return engine;
}
}

ScriptedReader::ScriptedReader (double rate, int channels, juce::int64 declaredLength,
                                juce::AudioBuffer<float> contentsToUse)
    : juce::AudioFormatReader (nullptr, "Scripted"),
      contents (std::move (contentsToUse))
{
    // The header comes straight from the arguments, so the declared length or rate need not match
    // contents; a negative channel count becomes zero.
    sampleRate = rate;
    numChannels = (unsigned int) juce::jmax (0, channels);
    lengthInSamples = declaredLength;
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

bool ScriptedReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    // Every requested sample is counted, including those of a read that then fails.
    samplesRead += numSamples;

    if (failReads)
        return false;

    for (int channel = 0; channel < numDestChannels; ++channel)
    {
        if (destChannels[channel] == nullptr)
            continue;

        auto* dest = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto source = startSampleInFile + i;
            // A channel that contents lacks, or a position past its end, reads as zero; with 100
            // samples held, reading 10 from 95 gives 5 samples, then 5 zeros.
            dest[i] = channel < contents.getNumChannels() && source < contents.getNumSamples()
                          ? contents.getSample (channel, (int) source)
                          : 0.0f;
        }
    }

    return true;
}
