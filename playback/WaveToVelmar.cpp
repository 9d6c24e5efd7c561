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

juce::Result prepareEngines (PreparedWave& prepared, bool withEngineB)
{
    const auto rate = prepared.sampleRate;

    if (const auto rateCheck = checkOutputRate (rate); rateCheck.failed())
        return rateCheck;

    VelmarPtr newA (new Velmar), newB (withEngineB ? new Velmar : nullptr);

    for (auto* engine : { newA.get(), newB.get() })
        if (const auto status = engine == nullptr ? VelmarStatus::ok
                                                  : initialiseVelmar (engine, (int) rate, prepared.wave.getNumChannels());
            status != VelmarStatus::ok)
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

    feedA.restartAt (0);
    feedB.restartAt (0);

    rangeStart.store (0, relaxed);

    std::swap (wave, prepared.wave);
    std::swap (supply, prepared.supply);
    std::swap (sampleRate, prepared.sampleRate);
    rangeEnd.store (wave.getFullLength(), relaxed);

    std::swap (engineA, prepared.engineA);
    std::swap (engineB, prepared.engineB);

    announceTransportChange();
}

void WaveToVelmar::setTransportState (TransportState newState)
{
    switch (newState)
    {
        case playing:
        {
            const auto start = rangeStart.load (relaxed), end = rangeEnd.load (relaxed);

            // A render without engine B (it gives B no weight) plays engine A alone.
            if (start < end && hasInstance (engineA.get()) && (engineB == nullptr || hasInstance (engineB.get())))
            {
                engineA->reset();

                if (engineB != nullptr)
                    engineB->reset();

                speedPercentForControl (effectiveSpeedControl());

                const auto position = reverse.load (relaxed) ? end : start;

                feedA.restartAt (position);
                feedB.restartAt (position);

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

    announceTransportChange();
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
        // A seek gives an engine that had read to the range end something to read again.
        for (auto* feed : { &feedA, &feedB })
        {
            feed->position.store (clamped, relaxed);
            feed->inputEnded.store (false, relaxed);
        }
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

float WaveToVelmar::effectiveSpeedControl() const noexcept
{
    const auto trainer = trainerSpeed.load (relaxed);
    return trainer != noTrainerSpeed ? trainer : speedControl.load (relaxed);
}

void WaveToVelmar::setPitch (int configuration, float semitones) noexcept
{
    (configuration == 0 ? pitchA : pitchB).store (semitones, relaxed);
}

void WaveToVelmar::setFormant (int configuration, float semitones) noexcept
{
    (configuration == 0 ? formantA : formantB).store (semitones, relaxed);
}

float WaveToVelmar::getPitch (int configuration) const noexcept
{
    return (configuration == 0 ? pitchA : pitchB).load (relaxed);
}

float WaveToVelmar::getFormant (int configuration) const noexcept
{
    return (configuration == 0 ? formantA : formantB).load (relaxed);
}

void WaveToVelmar::setFineTune (int configuration, float cents) noexcept
{
    (configuration == 0 ? fineA : fineB).store (cents, relaxed);
}

float WaveToVelmar::getFineTune (int configuration) const noexcept
{
    return (configuration == 0 ? fineA : fineB).load (relaxed);
}

float WaveToVelmar::varispeedSemitones() const noexcept
{
    if (! varispeed.load (relaxed))
        return 0.0f;

    // A tape at 80 % plays every frequency at 80 %, backwards too; a stopped tape (speed 0) has
    // no pitch to move.
    const auto percent = playbackSpeedForControl (effectiveSpeedControl()).percent;
    return percent > 0.0f ? 12.0f * std::log2 (percent / 100.0f) : 0.0f;
}

float WaveToVelmar::enginePitch (int configuration) const noexcept
{
    const auto semitones = getPitch (configuration) + getFineTune (configuration) / 100.0f + varispeedSemitones();
    return juce::jlimit (VelmarLimits::lowestSemitones, VelmarLimits::highestSemitones, semitones);
}

void WaveToVelmar::setPart (int configuration, const PartSettings& settings) noexcept
{
    (configuration == 0 ? partA : partB).store (settings);
}

PartSettings WaveToVelmar::getPart (int configuration) const noexcept
{
    return (configuration == 0 ? partA : partB).load();
}

void WaveToVelmar::setLastDirection (bool backwards) noexcept
{
    feedA.lastReverse.store (backwards, relaxed);
    feedB.lastReverse.store (backwards, relaxed);
}

void WaveToVelmar::setRangeStart (juce::int64 sample)
{
    const auto length = getLength();

    if (length < 1)
        return;

    rangeStart.store (juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, rangeEnd.load (relaxed) - 1), sample),
                      relaxed);
}

float WaveToVelmar::speedPercentForControl (float control)
{
    const auto speed = playbackSpeedForControl (control);
    reverse.store (speed.backwards, relaxed);
    return speed.percent;
}

void WaveToVelmar::applyParameters()
{
    const auto speedPercent = speedPercentForControl (effectiveSpeedControl());
    const auto speedApplies = speedPercent > 0.0f && speedPercent <= VelmarLimits::highestSpeedPercent;

    const auto imageHeld = stereoImage.load (relaxed);
    const auto apply = [&] (Velmar* engine, float pitch, float formant, PartSettings part)
    {
        if (! hasInstance (engine))
            return;

        engine->setPitchSemitones (pitch);
        engine->setFormantSemitones (formant);
        // A wave without a stereo image refuses a part; the window says so, and the engine plays
        // everything meanwhile (two identical channels would otherwise be all centre, and "sides"
        // would silence them).
        if (! imageHeld)
            part.part = PartChoice::all;

        setVelmarPart (engine, part.toEngine());
        setVelmarFocus (engine, part.focusLow, part.focusHigh);

        if (speedApplies)
            engine->setSpeedPercent (speedPercent);
    };

    apply (engineA.get(), enginePitch (0), formantA.load (relaxed), partA.load());
    apply (engineB.get(), enginePitch (1), formantB.load (relaxed), partB.load());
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
    const auto weight = mixWeight();
    const auto runA = runEngine (engineA.get(), feedA, output);

    // Engine B runs whatever the mix, so that it is ready the moment the mix knob moves.
    shapeBlock (blockB, wave.getNumChannels(), numSamples);
    const auto runB = runEngine (engineB.get(), feedB, blockB);

    const auto produced = mix (output, runA.count, runB.count, weight);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        output.clear (channel, produced, numSamples - produced);

    finishBlock (feedA.inputEnded.load (relaxed) && (weight == 0.0f || feedB.inputEnded.load (relaxed)),
                 runA.drained && (weight == 0.0f || runB.drained));
}

int WaveToVelmar::renderOfflineBlock()
{
    const auto wasLooping = loop.exchange (false);

    applyParameters();

    const auto numChannels = wave.getNumChannels();
    const auto weight = mixWeight();

    // A streamed wave keeps what the engines that run have yet to read.
    if (supply != nullptr)
    {
        const auto positionA = feedA.position.load (relaxed), positionB = feedB.position.load (relaxed);
        supply->release (wave, weight != 0.0f ? juce::jmin (positionA, positionB) : positionA);
    }

    shapeBlock (blockA, numChannels, offlineBlockSize);
    const auto runA = runEngine (engineA.get(), feedA, blockA);

    // The parameters hold for the whole render, so a configuration the mix gives no weight
    // contributes nothing from start to end: its engine is not run at all.
    EngineRun runB { 0, true };

    if (weight != 0.0f)
    {
        shapeBlock (blockB, numChannels, offlineBlockSize);
        runB = runEngine (engineB.get(), feedB, blockB);
    }

    const auto produced = mix (blockA, runA.count, runB.count, weight);

    finishBlock (feedA.inputEnded.load (relaxed) && (weight == 0.0f || feedB.inputEnded.load (relaxed)),
                 runA.drained && runB.drained);

    loop.store (wasLooping);
    return produced;
}

float WaveToVelmar::mixWeight() const noexcept
{
    // Two configurations that play the same pitch and formant to three decimals (tuning and
    // varispeed included) and the same part and focus sound as configuration A alone, whatever the
    // mix.
    const auto thousandths = [] (float semitones) { return std::trunc (semitones * 1000.0f); };
    const auto same = thousandths (enginePitch (0)) == thousandths (enginePitch (1))
                      && thousandths (formantA.load (relaxed)) == thousandths (formantB.load (relaxed))
                      && partA.load() == partB.load();
    return same ? 0.0f : mixAmount.load (relaxed);
}

int WaveToVelmar::mix (juce::AudioBuffer<float>& a, int countA, int countB, float weight)
{
    if (weight == 0.0f)
        return countA;

    // Past its own count an engine has produced nothing: it adds silence there, not whatever
    // an earlier block left behind.
    const auto count = juce::jmax (countA, countB);

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        a.clear (channel, countA, count - countA);

    const auto channelsOfB = blockB.getNumChannels();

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

    return count;
}

int WaveToVelmar::gatherFrames (juce::int64 position, int framesWanted, bool backwards, bool steadyBackwards,
                                bool looping, bool& rangeEnded) noexcept
{
    // Real-time: must not allocate or lock.
    const auto start = rangeStart.load (relaxed);
    auto end = rangeEnd.load (relaxed);
    rangeEnded = start >= end;

    if (rangeEnded)
        return 0;

    const auto first = position - (steadyBackwards ? framesWanted - 1 : 0);

    // A streamed wave is read forwards only, once; where its audio ends, so does the range.
    if (supply != nullptr)
    {
        jassert (! backwards && ! looping && first >= wave.getFirstSample());
        end = juce::jmin (end, supply->extend (wave, juce::jmin (end, first + framesWanted)));
    }

    const auto numChannels = wave.getNumChannels();
    const auto* const* channels = wave.asBuffer().getArrayOfReadPointers();
    const auto held = wave.getFirstSample(); // a render's wave may begin inside the file's
    // A looped read crosses the range's seam with samples from beyond it: only the app loops, and
    // it holds the whole wave.
    jassert (! looping || held == 0);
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
            // continuous and keeps every read inside the range and the wave. A range shorter
            // than the read mirrors past its start: that is its end, as for any backwards read.
            index = 2 * end - 1 - index;

            if (index <= start)
            {
                rangeEnded = true;

                if (steadyBackwards)
                    continue;

                break;
            }
        }

        for (int channel = 0; channel < numChannels; ++channel)
            scratch[(size_t) (frames * numChannels + channel)] = channels[channel][index - held];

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
    announceTransportChange();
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

WaveToVelmar::EngineRun WaveToVelmar::runEngine (Velmar* engine, FeedState& feed, juce::AudioBuffer<float>& output)
{
    // Real-time: must not allocate or lock.
    const auto numSamples = output.getNumSamples();
    output.setNotClear();

    // Without a working engine the feeding loop below would never be satisfied.
    if (! hasInstance (engine) || wave.getNumChannels() < 1)
    {
        output.clear();
        return { 0, true };
    }

    engine->setFreeze (freeze.load (relaxed));

    const auto scratchFrames = scratchSize / wave.getNumChannels();
    auto readPosition = feed.position.load (relaxed);

    // Each engine reads the range to its own end: the two ask for input at their own pace, so
    // one reaching the end says nothing about the other.
    while (state.load (acquire) == playing && ! feed.inputEnded.load (relaxed))
    {
        if (engine->getOutputAvailable() >= numSamples)
            break;

        // A request larger than `scratch` is fed in pieces: the engine keeps asking until it
        // has what it needs.
        const auto framesWanted = juce::jmin (engine->getFramesNeeded(), scratchFrames);
        const auto backwards = reverse.load (relaxed);
        const auto wasBackwards = feed.lastReverse.load (relaxed);
        const auto looping = loop.load (relaxed);

        bool rangeEnded = false;
        const auto frames = gatherFrames (readPosition, framesWanted, backwards, backwards && wasBackwards, looping,
                                          rangeEnded);

        engine->pushInput (scratch.get(), frames, pushOrderFor (backwards, wasBackwards));
        feed.lastReverse.store (backwards, relaxed);

        if (rangeEnded)
        {
            feed.inputEnded.store (true, relaxed);
            break;
        }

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

    feed.position.store (readPosition, relaxed);
    const auto current = state.load (acquire);

    if (current == stopped)
    {
        output.clear();
        return { numSamples, true };
    }

    reportedPosition.store (juce::jmax ((juce::int64) 0, readPosition - numSamples), relaxed);

    // The tail: an engine whose input has ended, or all of them once the transport finishes,
    // plays out what it holds.
    const auto draining = current == finishing || feed.inputEnded.load (relaxed);

    if (draining)
    {
        // A frozen engine takes no input and so would never drain.
        engine->setFreeze (false);
        engine->flush();
    }

    const auto available = engine->getOutputAvailable();
    const auto count = juce::jmin (available, numSamples);
    pullInto (*engine, output, count);
    return { count, draining && available == 0 };
}

void WaveToVelmar::finishBlock (bool inputEndedForAll, bool drainedForAll)
{
    if (state.load (acquire) == playing && inputEndedForAll)
        endOfRange();

    if (state.load (acquire) == stopped || ! drainedForAll)
        return;

    freeze.store (false, relaxed);
    paused.store (false, relaxed);
    state.store (stopped, release);
    announceTransportChange();

    const auto start = rangeStart.load (relaxed);
    reportedPosition.store (start, relaxed);
    feedA.position.store (start, relaxed);
    feedB.position.store (start, relaxed);
}
