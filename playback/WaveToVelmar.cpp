#include "WaveToVelmar.h"

#include "LoopSeam.h"
#include "SpeedScale.h"

#include <cmath>

void VelmarDeleter::operator() (Velmar* engine) const noexcept
{
    if (engine->instance != nullptr)
        destroyVelmar (&engine);
    else
        delete engine;
}

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr auto acquire = std::memory_order_acquire;
constexpr auto release = std::memory_order_release;

bool hasInstance (const Velmar* engine) noexcept
{
    return engine != nullptr && engine->instance != nullptr;
}

juce::int64 wrapIntoRange (juce::int64 index, juce::int64 start, juce::int64 end) noexcept
{
    const auto length = end - start;
    auto offset = (index - start) % length;

    if (offset < 0)
        offset += length;

    return start + offset;
}

int pushOrderFor (bool backwards, bool wasBackwards) noexcept
{
    if (backwards == wasBackwards)
        return backwards ? PushOrder::reverse : PushOrder::forward;

    return backwards ? PushOrder::forwardToReverse : PushOrder::reverseToForward;
}

// Gives a block the shape a run needs within the memory it was given at construction.
void shapeBlock (juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    block.setSize (numChannels, numSamples, false, false, true);
}
} // namespace

juce::Result checkOutputRate (double rate)
{
    if (! std::isfinite (rate) || rate < VelmarLimits::lowestSampleRate || rate >= VelmarLimits::highestSampleRate + 1.0)
        return juce::Result::fail ("the output runs at " + juce::String (rate, 0) + " Hz, but playback needs "
                                   + juce::String (VelmarLimits::lowestSampleRate) + " to "
                                   + juce::String (VelmarLimits::highestSampleRate) + " Hz");

    return juce::Result::ok();
}

juce::Result prepareEngines (PreparedWave& prepared)
{
    const auto rate = prepared.sampleRate;

    if (const auto rateCheck = checkOutputRate (rate); rateCheck.failed())
        return rateCheck;

    VelmarPtr newA (new Velmar), newB (new Velmar);

    for (auto* engine : { newA.get(), newB.get() })
        if (const auto status = initialiseVelmar (engine, (int) rate, prepared.wave.getNumChannels()); status != VelmarStatus::ok)
            return juce::Result::fail (juce::String ("the engine could not start: ") + velmarErrorMessage (status));

    prepared.engineA = std::move (newA);
    prepared.engineB = std::move (newB);
    return juce::Result::ok();
}

WaveToVelmar::WaveToVelmar()
    : scratch (std::make_unique<float[]> ((size_t) scratchSize)),
      blockA (maxChannels, offlineBlockSize),
      blockB (maxChannels, maxFramesPerRun)
{
    blockA.clear();
    blockB.clear();
}

WaveToVelmar::~WaveToVelmar()
{
    engineA.reset();
    engineB.reset();
}

void WaveToVelmar::installWave (PreparedWave& prepared)
{
    freeze.store (false, relaxed);
    paused.store (false, relaxed);
    state.store (stopped, release);

    positionA.store (0, relaxed);
    positionB.store (0, relaxed);
    rangeStart.store (0, relaxed);

    std::swap (wave, prepared.wave);
    std::swap (sampleRate, prepared.sampleRate);
    rangeEnd.store (wave.getNumSamples(), relaxed);

    std::swap (engineA, prepared.engineA);
    std::swap (engineB, prepared.engineB);

    sendChangeMessage();
}

void WaveToVelmar::setTransportState (TransportState newState)
{
    switch (newState)
    {
        case playing:
        {
            const auto start = rangeStart.load (relaxed), end = rangeEnd.load (relaxed);

            if (start < end && hasInstance (engineA.get()) && hasInstance (engineB.get()))
            {
                engineA->reset();
                engineB->reset();
                speedPercentForControl (speedControl.load (relaxed));

                const auto position = reverse.load (relaxed) ? end : start;
                positionA.store (position, relaxed);
                positionB.store (position, relaxed);
                state.store (playing, release);
            }
            else
            {
                state.store (stopped, release);
            }
            break;
        }

        case stopped:
            freeze.store (false, relaxed);
            paused.store (false, relaxed);
            state.store (stopped, release);
            break;

        case finishing:
            freeze.store (false, relaxed);
            state.store (paused.load (relaxed) ? stopped : finishing, release);
            break;
    }

    sendChangeMessage();
}

void WaveToVelmar::setStartOrSeek (juce::int64 sample)
{
    const auto length = getLength();

    if (length < 1)
        return;

    const auto clamped = juce::jlimit ((juce::int64) 0, length, sample);

    if (state.load (acquire) == stopped)
    {
        rangeStart.store (clamped, relaxed);

        if (clamped >= rangeEnd.load (relaxed))
            if (const auto end = juce::jmin (clamped + 1, length); end > clamped)
                rangeEnd.store (end, relaxed);
    }
    else
    {
        positionA.store (clamped, relaxed);
        positionB.store (clamped, relaxed);
    }
}

void WaveToVelmar::setRangeEnd (juce::int64 sample)
{
    const auto length = getLength();

    if (length < 1)
        return;

    const auto clamped = juce::jlimit ((juce::int64) 0, length, sample);
    const auto start = rangeStart.load (relaxed);

    if (clamped > start)
        rangeEnd.store (clamped, relaxed);
    else if (clamped < start)
        if (const auto end = juce::jmin (start + 1, length); end > start)
            rangeEnd.store (end, relaxed);
}

float WaveToVelmar::speedPercentForControl (float control)
{
    const auto speed = playbackSpeedForControl (control);
    reverse.store (speed.backwards, relaxed);
    return speed.percent;
}

void WaveToVelmar::applyParameters()
{
    const auto speedPercent = speedPercentForControl (speedControl.load (relaxed));
    const auto speedApplies = speedPercent > 0.0f && speedPercent <= VelmarLimits::highestSpeedPercent;

    const auto apply = [&] (Velmar* engine, float pitch, float formant)
    {
        if (! hasInstance (engine))
            return;

        engine->setPitchSemitones (pitch);
        engine->setFormantSemitones (formant);

        if (speedApplies)
            engine->setSpeedPercent (speedPercent);
    };

    apply (engineA.get(), pitchA.load (relaxed), formantA.load (relaxed));
    apply (engineB.get(), pitchB.load (relaxed), formantB.load (relaxed));
}

void WaveToVelmar::renderNextBlock (const juce::AudioSourceChannelInfo& block)
{
    // Real-time: must not allocate or lock.
    if (state.load (acquire) == stopped)
    {
        block.clearActiveBufferRegion();
        return;
    }

    auto& device = *block.buffer;

    for (int offset = 0; offset < block.numSamples; offset += maxFramesPerRun)
    {
        const auto length = juce::jmin (maxFramesPerRun, block.numSamples - offset);
        juce::AudioBuffer<float> run (device.getArrayOfWritePointers(), device.getNumChannels(),
                                      block.startSample + offset, length);
        renderRealtimeRun (run);
    }
}

void WaveToVelmar::renderRealtimeRun (juce::AudioBuffer<float>& output)
{
    // Real-time: must not allocate or lock.
    applyParameters();

    const auto numSamples = output.getNumSamples();
    const auto countA = runEngine (positionA, output, engineA.get());

    shapeBlock (blockB, wave.getNumChannels(), numSamples);
    const auto countB = runEngine (positionB, blockB, engineB.get());

    mixBIntoA (output, numSamples, countB, mixWeight());

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        output.clear (channel, countA, numSamples - countA);
}

int WaveToVelmar::renderOfflineBlock()
{
    const auto wasLooping = loop.exchange (false);

    applyParameters();

    const auto numChannels = wave.getNumChannels();
    shapeBlock (blockA, numChannels, offlineBlockSize);
    const auto countA = runEngine (positionA, blockA, engineA.get());

    shapeBlock (blockB, numChannels, offlineBlockSize);
    const auto countB = runEngine (positionB, blockB, engineB.get());

    mixBIntoA (blockA, juce::jmin (offlineBlockSize, countA), countB, mixWeight());

    loop.store (wasLooping);
    return countA;
}

float WaveToVelmar::mixWeight() const noexcept
{
    // Two configurations with the same pitch to three decimals sound as configuration A alone,
    // whatever their formants and the mix.
    const auto thousandthsA = std::trunc (pitchA.load (relaxed) * 1000.0f);
    const auto thousandthsB = std::trunc (pitchB.load (relaxed) * 1000.0f);
    return thousandthsA == thousandthsB ? 0.0f : mixAmount.load (relaxed);
}

void WaveToVelmar::mixBIntoA (juce::AudioBuffer<float>& a, int count, int countB, float weight)
{
    if (weight == 0.0f)
        return;

    const auto channelsOfB = blockB.getNumChannels();

    // Past its own count engine B has produced nothing: it adds silence there, not whatever an
    // earlier block left behind.
    if (countB < count)
        for (int channel = 0; channel < channelsOfB; ++channel)
            blockB.clear (channel, countB, count - countB);

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
    {
        // B holds one channel per wave channel; it reaches the output as A's own pull does: a
        // mono wave fills every output channel, wave channels beyond the output are dropped.
        auto* out = a.getWritePointer (channel);
        const auto* b = blockB.getReadPointer (juce::jmin (channel, channelsOfB - 1));

        for (int i = 0; i < count; ++i)
            out[i] = weight * b[i] + (1.0f - weight) * out[i];
    }
}

int WaveToVelmar::gatherFrames (juce::int64 position, int framesWanted, bool backwards, bool steadyBackwards,
                                bool looping, bool& rangeEnded) noexcept
{
    // Real-time: must not allocate or lock.
    const auto start = rangeStart.load (relaxed), end = rangeEnd.load (relaxed);
    rangeEnded = start >= end;

    if (rangeEnded)
        return 0;

    const auto numChannels = wave.getNumChannels();
    const auto* const* channels = wave.asBuffer().getArrayOfReadPointers();
    const auto first = position - (steadyBackwards ? framesWanted - 1 : 0);
    const LoopSeam seam (start, end, wave.getNumSamples(), sampleRate);
    int frames = 0;

    for (int i = 0; i < framesWanted; ++i)
    {
        auto index = first + i;

        if (looping)
        {
            index = wrapIntoRange (index, start, end);

            for (int channel = 0; channel < numChannels; ++channel)
                scratch[(size_t) (frames * numChannels + channel)] = seam.sample (channels[channel], index);

            ++frames;
            continue;
        }
        else if (backwards ? index <= start : index >= end)
        {
            rangeEnded = true;

            // A steady backwards block is read upwards and ends at `position`: its samples below
            // the range come first, and the ones inside the range after them must still play.
            if (steadyBackwards)
                continue;

            break;
        }
        else if (index >= end)
        {
            // Only a backwards read gets here, when a start at the range end or a change of
            // direction reads upwards from there. Mirroring at the end keeps the sound
            // continuous and keeps every read inside the range and the wave.
            index = juce::jlimit (start, end - 1, 2 * end - 1 - index);
        }

        for (int channel = 0; channel < numChannels; ++channel)
            scratch[(size_t) (frames * numChannels + channel)] = channels[channel][index];

        ++frames;
    }

    return frames;
}

juce::int64 WaveToVelmar::advance (juce::int64 position, int frames, bool backwards, bool looping) const noexcept
{
    const auto start = rangeStart.load (relaxed), end = rangeEnd.load (relaxed);

    if (backwards)
    {
        position -= frames;

        if (position < start)
            position = looping ? wrapIntoRange (position, start, end) : start;
    }
    else
    {
        position += frames;

        if (looping && position >= end)
            position = wrapIntoRange (position, start, end);
    }

    return position;
}

void WaveToVelmar::endOfRange()
{
    freeze.store (false, relaxed);
    state.store (paused.load (relaxed) ? stopped : finishing, release);
    sendChangeMessage();
}

void WaveToVelmar::pullInto (Velmar& engine, juce::AudioBuffer<float>& output, int count) noexcept
{
    // Real-time: must not allocate or lock.
    const auto waveChannels = wave.getNumChannels();
    const auto outputChannels = output.getNumChannels();
    const auto scratchFrames = scratchSize / waveChannels;

    for (int done = 0; done < count;)
    {
        const auto frames = juce::jmin (count - done, scratchFrames);
        engine.pullOutput (scratch.get(), frames);

        for (int channel = 0; channel < outputChannels; ++channel)
        {
            // A mono wave fills every output channel; extra wave channels are dropped.
            const auto source = juce::jmin (channel, waveChannels - 1);
            auto* out = output.getWritePointer (channel, done);

            for (int i = 0; i < frames; ++i)
                out[i] = scratch[(size_t) (i * waveChannels + source)];
        }

        done += frames;
    }
}

int WaveToVelmar::runEngine (std::atomic<juce::int64>& position, juce::AudioBuffer<float>& output, Velmar* engine)
{
    // Real-time: must not allocate or lock.
    const auto numSamples = output.getNumSamples();
    output.setNotClear();

    // Without a working engine the feeding loop below would never be satisfied.
    if (! hasInstance (engine) || wave.getNumChannels() < 1)
    {
        output.clear();
        return 0;
    }

    engine->setFreeze (freeze.load (relaxed));

    const auto scratchFrames = scratchSize / wave.getNumChannels();
    auto readPosition = position.load (relaxed);

    while (state.load (acquire) == playing)
    {
        if (engine->getOutputAvailable() >= numSamples)
            break;

        // A request larger than `scratch` is fed in pieces: the engine keeps asking until it
        // has what it needs.
        const auto framesWanted = juce::jmin (engine->getFramesNeeded(), scratchFrames);
        const auto backwards = reverse.load (relaxed);
        const auto wasBackwards = lastReverse.load (relaxed);
        const auto looping = loop.load (relaxed);

        bool rangeEnded = false;
        const auto frames = gatherFrames (readPosition, framesWanted, backwards, backwards && wasBackwards, looping, rangeEnded);

        if (rangeEnded)
            endOfRange();

        engine->pushInput (scratch.get(), frames, pushOrderFor (backwards, wasBackwards));
        lastReverse.store (backwards, relaxed);

        if (state.load (acquire) != playing)
            break;

        const auto frozen = freeze.load (relaxed);

        if (! frozen)
        {
            const auto advanced = advance (readPosition, framesWanted, backwards, looping);

            // Engine A's read wrapping round the range is the loop's beginning again.
            if (looping && engine == engineA.get() && (backwards ? advanced > readPosition : advanced < readPosition))
                loopWraps.fetch_add (1, relaxed);

            readPosition = advanced;
        }

        engine->setFreeze (frozen);
        engine->process();
    }

    position.store (readPosition, relaxed);
    const auto current = state.load (acquire);

    if (current == stopped)
    {
        // The run that stopped playback left the play position at the range start; a later
        // run in the same block must not move it back to where its own engine stood.
        output.clear();
        return numSamples;
    }

    reportedPosition.store (juce::jmax ((juce::int64) 0, readPosition - numSamples), relaxed);

    if (current == finishing)
    {
        // A frozen engine takes no input and so would never drain.
        engine->setFreeze (false);
        engine->flush();
    }

    const auto available = engine->getOutputAvailable();
    const auto count = juce::jmin (available, numSamples);
    pullInto (*engine, output, count);

    if (available == 0)
    {
        freeze.store (false, relaxed);
        paused.store (false, relaxed);
        state.store (stopped, release);
        sendChangeMessage();

        const auto start = rangeStart.load (relaxed);
        reportedPosition.store (start, relaxed);
        position.store (start, relaxed);
    }

    return count;
}
