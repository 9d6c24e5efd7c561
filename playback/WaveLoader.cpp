/*
 * Loads a file into a PreparedWave on a background job. load checks the path, opens a decoded
 * stream and hands it to prepare, which picks the output rate, decodes and resamples the whole
 * stream into prepared.wave, then prepares the engines. The job's lambda captures this and reads
 * the members formats, file, outputRate, decoder and prepared when it runs. Each failure comes
 * back as a Result whose reason can be shown.
 */
#include "WaveLoader.h"

#include "WaveDecoder.h"

WaveLoader::WaveLoader (juce::AudioFormatManager& formatManager, juce::File fileToLoad, std::optional<double> rate,
                        DecoderOptions decoderToRun, std::function<void()> finishedCallback)
    : formats (formatManager),
      file (std::move (fileToLoad)),
      outputRate (rate),
      decoder (std::move (decoderToRun)),
      job (
          "Velmar file loader",
          [this] (const ProgressMonitor& monitor)
          { return load (formats, file, outputRate, decoder, prepared, monitor); },
          std::move (finishedCallback))
{
}

double WaveLoader::rateForFile (double fileRate)
{
    // A file rate the engines can run at is kept, so the wave is resampled at ratio 1; any other
    // rate is resampled to fallbackRate.
    const auto engineRuns = fileRate >= VelmarLimits::lowestSampleRate && fileRate <= VelmarLimits::highestSampleRate;
    return engineRuns ? fileRate : fallbackRate;
}

juce::Result WaveLoader::load (juce::AudioFormatManager& formats, const juce::File& file,
                               std::optional<double> outputRate, const DecoderOptions& decoder, PreparedWave& prepared,
                               const ProgressMonitor& monitor)
{
    if (! file.existsAsFile())
        return juce::Result::fail (file.exists() ? "it is a folder, not an audio file" : "there is no such file");

    juce::String failure;
    const auto stream = openStream (formats, file, decoder, monitor.shouldStop, failure);

    if (stream == nullptr)
        return juce::Result::fail (failure);

    // Only a stream decoded in the child process reports filtering; any other stream leaves
    // decoderFiltered as it was.
    if (const auto* child = dynamic_cast<const ChildDecodedStream*> (stream.get()))
        prepared.decoderFiltered = child->isFiltered();

    return prepare (*stream, outputRate, prepared, monitor);
}

std::unique_ptr<DecodedStream> WaveLoader::openStream (juce::AudioFormatManager& formats, const juce::File& file,
                                                       const DecoderOptions& decoder, std::function<bool()> shouldStop,
                                                       juce::String& failure, juce::int64 firstFrame)
{
    // The file is decoded in a process of its own where the decoder can be started; without it
    // (a copy of the program missing its decoder) it is decoded here.
    std::unique_ptr<DecodedStream> stream = ChildDecodedStream::open (decoder, file, std::move (shouldStop), failure,
                                                                      firstFrame);

    // A reason set by the child means the file was tried and refused there, so the in-process
    // decoders are tried only when the child opened nothing and gave no reason; seeking makes that
    // stream start at the same frame.
    if (stream == nullptr && failure.isEmpty())
        if ((stream = openDecodedStream (formats, file)) != nullptr)
            stream->seekTo (firstFrame);

    if (stream == nullptr && failure.isEmpty())
        failure = "not an audio file in a format that can be read";

    return stream;
}

juce::Result WaveLoader::prepare (DecodedStream& stream, std::optional<double> outputRate, PreparedWave& prepared,
                                  const ProgressMonitor& monitor)
{
    // A rate given by the caller overrides the one chosen from the file.
    prepared.sampleRate = outputRate.value_or (rateForFile (stream.sampleRate));

    // An output rate the engines cannot run at is refused before any decoding.
    if (const auto rateCheck = checkOutputRate (prepared.sampleRate); rateCheck.failed())
        return rateCheck;

    // On failure decodeWave leaves prepared.wave untouched, so the engines are prepared only after
    // a complete decode.
    if (const auto decoded = decodeWave (stream, prepared.sampleRate, VelmarLimits::maxChannels, prepared.wave, monitor,
                                         &prepared.samplesHeld);
        decoded.failed())
        return decoded;

    return prepareEngines (prepared);
}
