#include "WaveLoader.h"

#include "WaveDecoder.h"

WaveLoader::WaveLoader (juce::AudioFormatManager& formatManager, juce::File fileToLoad, std::optional<double> rate,
                        DecoderOptions decoderToRun, std::function<void()> finishedCallback)
    : juce::Thread ("Velmar file loader"),
      formats (formatManager),
      file (std::move (fileToLoad)),
      outputRate (rate),
      decoder (std::move (decoderToRun)),
      onFinished (std::move (finishedCallback))
{
}

WaveLoader::~WaveLoader()
{
    stopThread (-1);
}

void WaveLoader::start()
{
    startThread (juce::Thread::Priority::normal);
}

double WaveLoader::rateForFile (double fileRate)
{
    const auto engineRuns = fileRate >= VelmarLimits::lowestSampleRate && fileRate <= VelmarLimits::highestSampleRate;
    return engineRuns ? fileRate : fallbackRate;
}

juce::Result WaveLoader::load (juce::AudioFormatManager& formats, const juce::File& file,
                               std::optional<double> outputRate, const DecoderOptions& decoder, PreparedWave& prepared,
                               const ProgressMonitor& monitor)
{
    if (! file.existsAsFile())
        return juce::Result::fail (file.exists() ? "it is a folder, not an audio file" : "there is no such file");

    // The file is decoded in a process of its own where the decoder can be started; without it
    // (a copy of the program missing its decoder) it is decoded here.
    juce::String failure;
    std::unique_ptr<DecodedStream> stream = ChildDecodedStream::open (decoder, file, monitor.shouldStop, failure);

    if (stream == nullptr && failure.isEmpty())
        stream = openDecodedStream (formats, file);

    if (stream == nullptr)
        return juce::Result::fail (failure.isNotEmpty() ? failure : "not an audio file in a format that can be read");

    if (const auto* child = dynamic_cast<const ChildDecodedStream*> (stream.get()))
        prepared.decoderFiltered = child->isFiltered();

    return prepare (*stream, outputRate, prepared, monitor);
}

juce::Result WaveLoader::prepare (DecodedStream& stream, std::optional<double> outputRate, PreparedWave& prepared,
                                  const ProgressMonitor& monitor)
{
    prepared.sampleRate = outputRate.value_or (rateForFile (stream.sampleRate));

    // An output rate the engines cannot run at is refused before any decoding.
    if (const auto rateCheck = checkOutputRate (prepared.sampleRate); rateCheck.failed())
        return rateCheck;

    if (const auto decoded = decodeWave (stream, prepared.sampleRate, VelmarLimits::maxChannels, prepared.wave, monitor,
                                         &prepared.samplesHeld);
        decoded.failed())
        return decoded;

    return prepareEngines (prepared);
}

void WaveLoader::run()
{
    ProgressMonitor monitor;
    monitor.progress = [this] (double fraction) { progress = fraction; };
    monitor.shouldStop = [this] { return threadShouldExit(); };

    result = load (formats, file, outputRate, decoder, prepared, monitor);
    finished.store (true, std::memory_order_release);

    if (onFinished)
        onFinished();
}
