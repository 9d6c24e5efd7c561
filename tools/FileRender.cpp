#include "FileRender.h"

#include "WaveToVelmar.h"

namespace
{
// Rates the engine runs at; a file outside them is rendered at the fallback rate.
constexpr double lowestRate = 32000.0, highestRate = 196000.0, fallbackRate = 48000.0;

juce::Result fail (const juce::File& file, const juce::String& reason)
{
    return juce::Result::fail (file.getFullPathName() + ": " + reason);
}

juce::Result fail (const char* option, const juce::String& reason)
{
    return juce::Result::fail (juce::String (option) + ": " + reason);
}

double outputRateFor (const RenderOptions& options, const juce::AudioFormatReader& reader)
{
    if (options.rate)
        return *options.rate;

    const auto fileRate = reader.sampleRate;
    return fileRate >= lowestRate && fileRate <= highestRate ? fileRate : fallbackRate;
}

juce::Result applyRange (const RenderOptions& options, WaveToVelmar& adapter, double rate)
{
    const auto length = adapter.getLength();
    const auto lengthText = " (the wave has " + juce::String (length) + " samples at " + juce::String (rate, 0) + " Hz)";

    if (options.start && *options.start >= length)
        return fail ("--start", juce::String (*options.start) + " is not inside the wave" + lengthText);

    if (options.end && *options.end > length)
        return fail ("--end", juce::String (*options.end) + " is beyond the end of the wave" + lengthText);

    if (options.end && ! options.start && *options.end <= adapter.rangeStart.load())
        return fail ("--end", juce::String (*options.end) + " is not after the range start");

    if (options.start)
        adapter.setStartOrSeek (*options.start);

    if (options.end)
        adapter.setRangeEnd (*options.end);

    return juce::Result::ok();
}

void applyParameters (const RenderOptions& options, WaveToVelmar& adapter)
{
    adapter.speedControl = options.speedControl;
    adapter.pitchA = options.pitchA;
    adapter.formantA = options.formantA;
    adapter.pitchB = options.pitchB;
    adapter.formantB = options.formantB;
    adapter.mixAmount = options.mix;
}

// How far through the range the render has read, 0 ... 1, in either direction.
double fractionDone (const WaveToVelmar& adapter)
{
    const auto start = (double) adapter.rangeStart.load(), end = (double) adapter.rangeEnd.load();
    const auto position = (double) adapter.reportedPosition.load();
    const auto done = adapter.reverse.load() ? end - position : position - start;
    return juce::jlimit (0.0, 1.0, done / juce::jmax (1.0, end - start));
}
} // namespace

juce::Result renderToFile (const RenderOptions& options, const std::function<void (double)>& progress)
{
    if (! options.input.existsAsFile())
        return fail (options.input, options.input.exists() ? "is a folder, not an audio file" : "no such file");

    juce::AudioFormatManager formatManager;
    formatManager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (options.input));

    if (reader == nullptr)
        return fail (options.input, "not an audio file in a format that can be read");

    const auto rate = outputRateFor (options, *reader);
    WaveToVelmar adapter;

    if (const auto loaded = adapter.loadWave (*reader, rate); loaded.failed())
        return fail (options.input, loaded.getErrorMessage());

    reader.reset();

    if (const auto ranged = applyRange (options, adapter, rate); ranged.failed())
        return ranged;

    applyParameters (options, adapter);

    if (! options.output.getParentDirectory().isDirectory())
        return fail (options.output, "the folder does not exist");

    if (options.output.isDirectory())
        return fail (options.output, "is a folder");

    juce::TemporaryFile partial (options.output, juce::TemporaryFile::useHiddenFile);
    std::unique_ptr<juce::OutputStream> stream (partial.getFile().createOutputStream());

    if (stream == nullptr)
        return fail (options.output, "cannot be written (no permission to write in its folder?)");

    const auto numChannels = adapter.getWave().getNumChannels();
    juce::String writerError;
    auto writer = OutputFormat::createWriter (options.output, stream, rate, numChannels, options.outputSettings, writerError);

    if (writer == nullptr)
        return fail (options.output, writerError);

    adapter.setTransportState (WaveToVelmar::playing);

    while (adapter.state.load() != WaveToVelmar::stopped)
    {
        const auto count = adapter.renderOfflineBlock();

        if (! writer->writeFromFloatArrays (adapter.getBlockA().getArrayOfReadPointers(), numChannels, count))
            return fail (options.output, "writing failed (is the disk full?)");

        progress (fractionDone (adapter));
    }

    writer.reset(); // completes the header and closes the file

    if (! partial.overwriteTargetFileWithTemporary())
        return fail (options.output, "cannot be replaced");

    progress (1.0);
    return juce::Result::ok();
}
