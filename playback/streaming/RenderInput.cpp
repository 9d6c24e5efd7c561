/*
 * Builds the input side of a file render in two stages. open reads only the header through
 * WaveLoader, which settles the rate, the channels and, when the header's length is exact, the
 * resampled length. prepare then hands the engines either a streaming window (forwards) or the
 * range decoded into memory (backwards). One decoded stream is shared between the stages:
 * streamFrom reuses it while nothing has been read from it and it starts early enough, and
 * otherwise reopens it at the needed frame. findLength reads a stream through for formats whose
 * header only estimates the length.
 */
#include "RenderInput.h"

#include <limits>

#include "WaveDecoder.h"
#include "WaveLoader.h"

namespace
{
// Shared by open, findLength and holdRange, so every outcome that finds no audio gives the user
// the same reason.
juce::Result holdsNoAudio()
{
    return juce::Result::fail ("the file holds no audio");
}
} // namespace

RenderInput::RenderInput (const juce::File& fileToRead, const DecoderOptions& decoderToRun)
    : file (fileToRead),
      decoder (decoderToRun)
{
    formats.registerBasicFormats();
}

std::unique_ptr<RenderInput> RenderInput::open (const juce::File& file, std::optional<double> outputRate,
                                                const DecoderOptions& decoder, const ProgressMonitor& monitor,
                                                juce::Result& result, juce::int64 likelyFirstFrame)
{
    // Telling a folder from a missing path gives the user a reason they can act on; both cases
    // return before a RenderInput is built.
    if (! file.existsAsFile())
    {
        result = juce::Result::fail (file.exists() ? "it is a folder, not an audio file" : "there is no such file");
        return nullptr;
    }

    // Built with new because the constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<RenderInput> input (new RenderInput (file, decoder));
    juce::String failure;
    // The decoder starts at likelyFirstFrame where the format can jump, so a later streamFrom for
    // that frame can keep this stream.
    input->stream = WaveLoader::openStream (input->formats, file, decoder, monitor.shouldStop, failure, likelyFirstFrame);

    if (input->stream == nullptr)
    {
        result = juce::Result::fail (failure);
        return nullptr;
    }

    const auto& header = *input->stream;

    // Only a child-decoded stream reports filtering; for any other stream decoderFiltered keeps
    // its default of true.
    if (const auto* child = dynamic_cast<const ChildDecodedStream*> (&header))
        input->decoderFiltered = child->isFiltered();

    // Formats with more channels than the limit are refused before any rate or length is derived
    // from them.
    if (result = checkDecodedFormat (header, VelmarLimits::maxChannels); result.failed())
        return nullptr;

    input->fileRate = header.sampleRate;
    input->numChannels = header.numChannels;
    // Without a requested rate, WaveLoader chooses the output rate from the file's own rate.
    input->sampleRate = outputRate.value_or (WaveLoader::rateForFile (header.sampleRate));

    if (result = checkOutputRate (input->sampleRate); result.failed())
        return nullptr;

    // The ratio is input frames per output frame; for example, a 48000 Hz file rendered at 44100
    // Hz gives about 1.088. A negative declared length is clamped to 0 before conversion.
    const auto ratio = input->fileRate / input->sampleRate;
    input->lengthEstimate = StreamingResampler::outputLengthFor (juce::jmax ((juce::int64) 0, header.declaredLength),
                                                                 ratio);

    // Only an exact header length becomes length. An estimate stays in lengthEstimate for progress
    // until findLength, or a range read to the end, learns the real one.
    if (header.lengthIsExact)
    {
        // An exact length that resamples to less than one sample is refused now rather than at
        // render time.
        if (input->lengthEstimate < 1)
        {
            result = holdsNoAudio();
            return nullptr;
        }

        input->length = input->lengthEstimate;
    }

    result = juce::Result::ok();
    return input;
}

juce::Result RenderInput::findLength (const ProgressMonitor& monitor)
{
    // A default Start: the open stream is kept only if it is unread and its start satisfies
    // streamFrom's test for that Start's input frame.
    if (const auto opened = streamFrom ({}, monitor); opened.failed())
        return opened;

    // Marked read before the loop, so any later streamFrom opens a fresh stream even if this read
    // fails or is cancelled part-way.
    streamRead = true;
    // The chunk's samples are discarded; only their count matters.
    juce::AudioBuffer<float> chunk (numChannels, ResampledStream::chunkSamples);
    juce::int64 frames = 0;

    for (;;)
    {
        if (monitor.stopRequested())
            return juce::Result::fail (cancelledReason);

        const auto count = stream->read (chunk.getArrayOfWritePointers(), chunk.getNumSamples());

        // A negative count signals the stream's failure; zero signals its end.
        if (count < 0)
            return juce::Result::fail (stream->failureReason());

        if (count == 0)
            break;

        frames += count;
    }

    // Counted input frames are converted with the same ratio as the header estimate.
    length = StreamingResampler::outputLengthFor (frames, fileRate / sampleRate);
    return *length < 1 ? holdsNoAudio() : juce::Result::ok();
}

PreparedWave RenderInput::describe() const
{
    PreparedWave described;
    described.wave = Wave (numChannels);
    // Placed at sample 0 with no samples held, so range checks see the full length, or
    // Wave::unknownLength while it is not known.
    described.wave.placeInWave (0, length.value_or (Wave::unknownLength));
    described.sampleRate = sampleRate;
    described.decoderFiltered = decoderFiltered;
    return described;
}

juce::Result RenderInput::streamFrom (const StreamingResampler::Start& start, const ProgressMonitor& monitor)
{
    const auto needed = start.firstInput;

    // An unread stream is reused only if it begins at or before the needed frame. With an exact
    // length it must begin exactly there; with an estimated length any earlier start will do.
    if (stream != nullptr && ! streamRead && stream->firstFrame <= needed
        && (needed == stream->firstFrame || ! stream->lengthIsExact))
        return juce::Result::ok();

    // A stream of plain samples is started again where the output needs it (the decoder jumps
    // there); one that decodes front to back is started again only when it has been read, and
    // its reader discards up to there.
    stream.reset();
    juce::String failure;
    stream = WaveLoader::openStream (formats, file, decoder, monitor.shouldStop, failure, needed);
    streamRead = false;
    return stream != nullptr ? juce::Result::ok() : juce::Result::fail (failure);
}

juce::Result RenderInput::holdRange (juce::int64 start, juce::int64 end, PreparedWave& prepared,
                                     const ProgressMonitor& monitor)
{
    auto& wave = prepared.wave;
    // from carries both the first output sample and the input frame the resampler needs to produce
    // it.
    const auto from = ResampledStream::startFor (start, fileRate, sampleRate);

    if (const auto opened = streamFrom (from, monitor); opened.failed())
        return opened;

    streamRead = true;
    wave = Wave (numChannels);
    // Placed before reading so appended chunks land at start.
    wave.placeInWave (start, length.value_or (Wave::unknownLength));

    // A range of known length is held in one piece: taken at once, or refused saying how much.
    if (const auto rangeSamples = end - start; length && rangeSamples > 0
                                               && rangeSamples <= std::numeric_limits<int>::max()
                                               && ! wave.reserve ((int) rangeSamples))
        return ResampledStream::outOfMemory (numChannels, (double) rangeSamples);

    try
    {
        ResampledStream resampled (*stream, sampleRate, from);

        // Reads until the wave covers end or the stream ends; an end of Wave::unknownLength
        // therefore reads to the end of the audio.
        while (wave.getFirstSample() + wave.getNumSamples() < end && ! resampled.hasEnded())
        {
            if (monitor.stopRequested())
                return juce::Result::fail (cancelledReason);

            if (const auto appended = resampled.appendChunk (wave); appended.failed())
                return appended;
        }

        // Records whether any samples were held at a plausible magnitude while resampling.
        prepared.samplesHeld = resampled.heldSamples();

        // A range to the end of audio whose length was unknown tells it.
        if (resampled.hasEnded())
            length = resampled.getOutputLength();
    }
    catch (const std::bad_alloc&)
    {
        // A failed allocation while the wave grows becomes a failed result instead of an exception
        // on the render thread.
        return juce::Result::fail ("out of memory while loading the file");
    }

    // Checked after reading, so a file whose estimated length proves empty is refused like one
    // whose exact length was empty.
    if (length && *length < 1)
        return holdsNoAudio();

    // Placed again because the length may have been learned while reading.
    wave.placeInWave (start, length.value_or (Wave::unknownLength));
    return juce::Result::ok();
}

juce::Result RenderInput::prepare (juce::int64 start, juce::int64 end, bool backwards, bool withEngineB,
                                   PreparedWave& prepared, const ProgressMonitor& monitor)
{
    // Set before either branch, so prepared carries them even when a later step fails.
    prepared.sampleRate = sampleRate;
    prepared.decoderFiltered = decoderFiltered;

    if (backwards)
    {
        // A backwards render starts at the range's end, so the whole range is decoded into memory
        // before it begins.
        if (const auto held = holdRange (start, end, prepared, monitor); held.failed())
            return held;
    }
    else
    {
        const auto from = ResampledStream::startFor (start, fileRate, sampleRate);

        if (const auto opened = streamFrom (from, monitor); opened.failed())
            return opened;

        // The stream is moved into the window just below, so the next streamFrom must open a new
        // one.
        streamRead = true;
        prepared.wave = Wave (numChannels);
        prepared.wave.placeInWave (start, length.value_or (Wave::unknownLength));

        // Room for what one chunk makes, so that the window has its channels from the start and
        // rarely grows.
        const auto chunkOutput = StreamingResampler::outputLengthFor (ResampledStream::chunkSamples,
                                                                      fileRate / sampleRate);

        // Room for one chunk of output plus one chunk of input; at a ratio of 1 that is about two
        // chunks.
        if (! prepared.wave.reserve ((int) chunkOutput + ResampledStream::chunkSamples))
            return juce::Result::fail ("out of memory while loading the file");

        // The window takes ownership of the stream. streamed keeps a non-owning pointer for
        // getStreamedWave, valid while prepared.supply lives.
        auto window = std::make_unique<StreamedWave> (std::move (stream), sampleRate, from);
        streamed = window.get();
        prepared.supply = std::move (window);
    }

    return prepareEngines (prepared, withEngineB);
}
