#include "Player.h"

#include "ReadableFormats.h"
#include "StereoImage.h"

Player::Player()
{
    ReadableFormats::registerAll (formatManager);

    // Tools without a message loop have nobody to tell.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (transportPollMs);
}

Player::~Player()
{
    stopTimer();
    cancelPendingUpdate();
    loader.reset();
    renderJob.reset();
    recorder.close();
}

//==============================================================================
void Player::load (const juce::File& file)
{
    stop();
    startLoading (file);
}

void Player::startLoading (const juce::File& file)
{
    // A load still running is for a file (or a rate) nobody wants any more; destroying it cancels
    // it and waits for its thread, which stops within a chunk.
    loader.reset();
    loader = std::make_unique<WaveLoader> (formatManager, file, outputSampleRate, decoder,
                                           [this] { triggerAsyncUpdate(); });
    loader->start();
    listeners.call ([&] (Listener& l) { l.loadStarted (file); });
}

juce::Result Player::loadNow (const juce::File& file, const ProgressMonitor& monitor)
{
    stop();
    cancelLoad();

    PreparedWave prepared;
    const auto result = WaveLoader::load (formatManager, file, outputSampleRate, decoder, prepared, monitor);

    if (result.wasOk())
        install (prepared, file);

    return result;
}

void Player::loadPrepared (PreparedWave& prepared, const juce::File& file)
{
    stop();
    cancelLoad();
    install (prepared, file);
}

void Player::cancelLoad()
{
    if (loader == nullptr)
        return;

    const auto file = loader->getFile();
    loader.reset();
    listeners.call ([&] (Listener& l) { l.loadFinished (file, juce::Result::fail (cancelledReason)); });
}

void Player::finishLoading()
{
    auto finished = std::move (loader);
    const auto file = finished->getFile();
    const auto result = finished->getResult();

    if (result.wasOk())
        install (finished->getPreparedWave(), file);

    // Frees the previous wave and engines, and joins the finished thread.
    finished.reset();
    listeners.call ([&] (Listener& l) { l.loadFinished (file, result); });
}

void Player::install (PreparedWave& prepared, const juce::File& file)
{
    missingImageReason = StereoImage::missingImageReason (prepared.wave);

    {
        const juce::ScopedLock sl (callbackLock);
        adapter.installWave (prepared);
        adapter.setStereoImage (missingImageReason.isEmpty());
    }

    // `prepared` now holds the previous wave and engines, freed by the caller outside the lock.
    currentFile = file;

    if (! prepared.decoderFiltered && ! std::exchange (toldDecoderUnfiltered, true))
        listeners.call ([&] (Listener& l) { l.loadNoticed (file, unfilteredDecoderNotice); });
    reportTransport();

    if (prepared.samplesHeld)
        listeners.call ([&] (Listener& l) { l.loadNoticed (file, samplesHeldNotice); });
}

void Player::setOutputSampleRate (double sampleRate)
{
    outputSampleRate = sampleRate;
}

//==============================================================================
Player::TransportState Player::getState() const noexcept
{
    return pendingHalt.load() == Halt::stop ? WaveToVelmar::stopped : adapter.getState();
}

void Player::play()
{
    if (isRendering() || getState() != WaveToVelmar::stopped)
        return;

    const juce::ScopedLock sl (callbackLock);

    // A stop still fading out is overtaken: play starts the range afresh.
    if (pendingHalt.load() == Halt::stop)
        applyHalt (pendingHalt.exchange (Halt::none));

    passes.beginRun();
    adapter.setTransportState (WaveToVelmar::playing);
    fadeInUnlessTraining();
    reportTransport();
}

void Player::stop()
{
    passes.endRun();
    requestHalt (Halt::stop);
    reportTransport();
}

void Player::setPaused (bool shouldPause)
{
    if (shouldPause)
    {
        requestHalt (Halt::pause);
        reportTransport();
        return;
    }

    // A pause that has not yet faded out is simply called off.
    auto pausing = Halt::pause;
    pendingHalt.compare_exchange_strong (pausing, Halt::none);
    adapter.setPaused (false);
    reportTransport();
}

bool Player::isDeviceCallingBack() const noexcept
{
    // A device that has not called for this long is stopped or stalled; waiting for it to fade
    // would leave a pause or a stop undone.
    constexpr juce::uint32 callbackGapMs = 200;
    return deviceRunning && juce::Time::getMillisecondCounter() - lastCallbackMs.load() < callbackGapMs;
}

bool Player::isSounding() const noexcept
{
    return adapter.getState() != WaveToVelmar::stopped && ! adapter.isPaused() && adapter.getLength() > 0;
}

void Player::requestHalt (Halt halt)
{
    // The audio thread fades the sound out before it halts; with no device calling back, or
    // nothing sounding, there is nothing to fade.
    if (isDeviceCallingBack() && isSounding() && ! isRendering())
    {
        pendingHalt = halt;
        return;
    }

    const juce::ScopedLock sl (callbackLock);

    // A render owns the adapter: its own start and end decide the transport.
    if (adapterRendering)
        return;

    pendingHalt = Halt::none;
    applyHalt (halt);
}

void Player::applyHalt (Halt halt)
{
    switch (halt)
    {
        case Halt::pause: adapter.setPaused (true); break;
        case Halt::stop: adapter.setTransportState (WaveToVelmar::stopped); break;
        case Halt::seek: adapter.setStartOrSeek (pendingSeek.load()); break;
        case Halt::jump:
            adapter.setTransportState (WaveToVelmar::stopped);
            adapter.setStartOrSeek (pendingJumpStart.load());
            adapter.setRangeEnd (pendingJumpEnd.load());
            passes.beginRun();
            adapter.setTransportState (WaveToVelmar::playing);
            break;
        case Halt::none: break;
    }
}

void Player::setFreeze (bool shouldFreeze)
{
    adapter.setFreeze (shouldFreeze);
}

void Player::setLooping (bool shouldLoop)
{
    adapter.setLooping (shouldLoop);
    passes.setLoopWanted (shouldLoop);
}

void Player::setStartOrSeek (juce::int64 sample)
{
    if (isRunning() && ! isRendering())
    {
        // A seek while the sound runs fades out at the old position first.
        pendingSeek = sample;
        requestHalt (Halt::seek);
        return;
    }

    // The audio thread keeps its read positions for a whole block; the lock makes a range edit
    // land between blocks rather than be overwritten by the block in flight.
    const juce::ScopedLock sl (callbackLock);

    if (! adapterRendering)
        adapter.setStartOrSeek (sample);
}

void Player::setRangeEnd (juce::int64 sample)
{
    const juce::ScopedLock sl (callbackLock);

    if (! adapterRendering)
        adapter.setRangeEnd (sample);
}

void Player::setRangeStart (juce::int64 sample)
{
    const juce::ScopedLock sl (callbackLock);

    if (! adapterRendering)
        adapter.setRangeStart (sample);
}

void Player::setPitch (int configuration, float semitones)
{
    adapter.setPitch (configuration, semitones);
}

void Player::setFormant (int configuration, float semitones)
{
    adapter.setFormant (configuration, semitones);
}

float Player::getPitch (int configuration) const noexcept
{
    return adapter.getPitch (configuration);
}

float Player::getFormant (int configuration) const noexcept
{
    return adapter.getFormant (configuration);
}

void Player::setPart (int configuration, const PartSettings& settings)
{
    adapter.setPart (configuration, settings);
}

void Player::setSpeedControl (float control)
{
    adapter.setSpeedControl (control);
}

void Player::setMix (float amount)
{
    adapter.setMix (amount);
}

//==============================================================================
bool Player::isCurrentFile (const juce::File& file) const
{
    if (currentFile == juce::File() || ! file.existsAsFile())
        return false;

    // The same file under another name (a link) is the same file too.
    return file == currentFile || file.getLinkedTarget() == currentFile.getLinkedTarget()
           || file.getFileIdentifier() == currentFile.getFileIdentifier();
}

juce::Result Player::checkNotCurrentFile (const juce::File& file) const
{
    if (! isCurrentFile (file))
        return juce::Result::ok();

    return juce::Result::fail (file.getFullPathName()
                               + ": this is the file being played. Writing to it would destroy "
                                 "the original recording; choose another name.");
}

juce::Result Player::startStream (const juce::File& file)
{
    if (! hasWave() || isStreaming() || isRendering())
        return juce::Result::fail ("nothing to record");

    if (const auto refused = checkNotCurrentFile (file); refused.failed())
        return refused;

    // The file takes the device's blocks, so it runs at the device's rate.
    const auto rate = outputSampleRate.value_or (getWaveSampleRate());
    const auto opened = recorder.open (file, rate, adapter.getWave().getNumChannels());

    if (opened.wasOk())
        streamFile = file;

    return opened;
}

void Player::stopStream()
{
    if (! isStreaming())
        return;

    {
        const juce::ScopedLock sl (callbackLock);
        recorder.stopTaking();
    }

    const auto lost = recorder.close();
    const auto file = std::exchange (streamFile, {});
    const auto written = recorder.getResult();
    listeners.call ([&] (Listener& l) { l.streamClosed (file, lost, written); });
}

//==============================================================================
std::unique_ptr<RenderFile> Player::createRenderFile (const juce::File& file, const OutputSettings& settings,
                                                      juce::Result& result)
{
    if (isRendering() || isStreaming())
    {
        result = juce::Result::fail ("the output is busy");
        return nullptr;
    }

    stop();

    if (! hasWave())
    {
        result = juce::Result::fail ("no file is loaded");
        return nullptr;
    }

    if (result = checkNotCurrentFile (file); result.failed())
        return nullptr;

    // The engines run at the wave's rate, which is the device's unless a reload at a new device
    // rate failed.
    return RenderFile::create (file, getWaveSampleRate(), adapter.getWave().getNumChannels(), settings, result);
}

juce::Result Player::startRender (const juce::File& file, const OutputSettings& settings)
{
    auto result = juce::Result::ok();
    auto output = createRenderFile (file, settings, result);

    if (output == nullptr)
        return result;

    handOverAdapter (true);
    renderJob = std::make_unique<RenderJob> (adapter, std::move (output), [this] { triggerAsyncUpdate(); });
    renderJob->start();
    return juce::Result::ok();
}

juce::Result Player::renderNow (const juce::File& file, const OutputSettings& settings, const ProgressMonitor& monitor)
{
    auto result = juce::Result::ok();
    auto output = createRenderFile (file, settings, result);

    if (output == nullptr)
        return result;

    handOverAdapter (true);
    result = renderRange (adapter, output->getWriter(), monitor);
    handOverAdapter (false);

    return output->finish (result);
}

void Player::cancelRender()
{
    if (renderJob != nullptr)
        renderJob->cancel();
}

void Player::handOverAdapter (bool toRender)
{
    const juce::ScopedLock sl (callbackLock);
    applyHalt (pendingHalt.exchange (Halt::none));
    adapterRendering = toRender;
}

void Player::finishRendering()
{
    auto finished = std::move (renderJob);
    const auto file = finished->getTarget();
    const auto result = finished->complete();
    finished.reset();

    handOverAdapter (false);

    // The render started and stopped the adapter on its own thread; that was not the live
    // transport, which is stopped as before.
    reportedChanges = adapter.getTransportChanges();
    listeners.call ([&] (Listener& l) { l.renderFinished (file, result); });
    listeners.call ([] (Listener& l) { l.transportChanged(); });
}

//==============================================================================
void Player::prepareToPlay (int, double sampleRate)
{
    {
        const juce::ScopedLock sl (callbackLock);
        ramp.prepare (sampleRate);
        deviceRunning = true;
    }

    newDeviceRate = sampleRate;

    // A device may start from another thread; the reload a new rate needs is then done on the
    // message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyNewOutputRate();
    else
        triggerAsyncUpdate();
}

void Player::applyNewOutputRate()
{
    const auto rate = newDeviceRate.exchange (0.0);

    // Nothing new, or a render owns the adapter: its end applies the rate.
    if (rate <= 0.0 || isRendering())
    {
        if (rate > 0.0)
            newDeviceRate = rate;

        return;
    }

    if (outputSampleRate == rate)
        return;

    outputSampleRate = rate;

    // The wave is held at the device rate, so a new rate means decoding the file again.
    if (isLoading())
        load (loader->getFile());
    else if (hasWave() && currentFile.existsAsFile())
        load (currentFile);
}

void Player::releaseResources()
{
    {
        // No more callbacks will come to finish a fade.
        const juce::ScopedLock sl (callbackLock);
        deviceRunning = false;
        applyHalt (pendingHalt.exchange (Halt::none));
    }

    stop();
    stopStream();
}

bool Player::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    // Real-time: no allocation, no file access; callbackLock is only ever held by the message
    // thread for constant-time hand-overs.
    const juce::ScopedLock sl (callbackLock);
    lastCallbackMs = juce::Time::getMillisecondCounter();

    if (adapterRendering)
    {
        block.clearActiveBufferRegion();
        return false;
    }

    takeRequest();

    if (! isSounding())
    {
        // Nothing is heard, so a halt still waiting has nothing to fade.
        applyHalt (pendingHalt.exchange (Halt::none));
        block.clearActiveBufferRegion();
        return false;
    }

    if (adapter.getEngine (0) == nullptr)
        return false;

    passes.renderBlock (adapter, block);

    if (const auto halt = pendingHalt.exchange (Halt::none); halt != Halt::none)
    {
        ramp.fadeOut (block);
        applyHalt (halt);
    }
    else
    {
        ramp.fadeInIfDue (block);
    }

    // A device takes nothing beyond full scale (a loud file shifted in pitch can pass it); the
    // stream takes what is heard, fades included.
    for (int channel = 0; channel < block.buffer->getNumChannels(); ++channel)
        juce::FloatVectorOperations::clip (block.buffer->getWritePointer (channel, block.startSample),
                                           block.buffer->getReadPointer (channel, block.startSample), -1.0f, 1.0f,
                                           block.numSamples);

    recorder.write (block);
    return true;
}

//==============================================================================
void Player::fadeInUnlessTraining() noexcept
{
    // The trainer's count-in and passes start on their exact samples, from silence already.
    if (! passes.getProgress().installed)
        ramp.startFadeIn();
}

void Player::takeRequest() noexcept
{
    const auto request = anyThreadRequest.exchange (Request::none);

    if (request == Request::none || adapter.getLength() == 0)
        return;

    const auto stopped = adapter.getState() == WaveToVelmar::stopped;
    const auto paused = adapter.isPaused() || pendingHalt.load() == Halt::pause;
    const auto wantsSound = request == Request::play || (request == Request::toggle && (stopped || paused));

    if (wantsSound)
    {
        if (stopped)
        {
            passes.beginRun();
            adapter.setTransportState (WaveToVelmar::playing);
        }

        pendingHalt.store (Halt::none);
        adapter.setPaused (false);
        fadeInUnlessTraining();
        return;
    }

    // The halts fade this block out before they take hold, as the message thread's do.
    if (request == Request::pause && ! stopped)
        pendingHalt.store (Halt::pause);
    else if (request == Request::stop || request == Request::toggle)
        pendingHalt.store (Halt::stop);
}

void Player::reportTransport()
{
    // A render starts and stops the adapter on its own thread; that is not the live transport.
    if (isRendering())
        return;

    const auto changes = adapter.getTransportChanges();
    const auto paused = isPaused();

    if (changes == reportedChanges && paused == reportedPaused)
        return;

    const auto stateChanged = changes != reportedChanges;
    reportedChanges = changes;
    reportedPaused = paused;

    // A stream covers one run of playback: it ends when playback stops, or when the transport
    // changes under a pause; a pause alone leaves it waiting for the resume.
    if (getState() == WaveToVelmar::stopped || (stateChanged && paused))
        stopStream();

    listeners.call ([] (Listener& l) { l.transportChanged(); });
}

void Player::handleAsyncUpdate()
{
    if (renderJob != nullptr && renderJob->isFinished())
        finishRendering();

    // A load that finished during a render waits for the render's end: the render owns the adapter.
    if (loader != nullptr && loader->isFinished() && ! isRendering())
        finishLoading();

    applyNewOutputRate();

    // The disk refused the stream's writes: it stopped taking blocks; closing it says why.
    if (recorder.hasFailed())
        stopStream();
}

// Practice: jumping to a named loop and the speed trainer.

void Player::setPlayRange (juce::int64 start, juce::int64 end)
{
    // While the sound runs, the jump fades it out before the range changes and fades the new
    // range in, as a seek does.
    if (isRunning() && ! isRendering() && isDeviceCallingBack() && isSounding())
    {
        pendingJumpStart = start;
        pendingJumpEnd = end;
        requestHalt (Halt::jump);
        return;
    }

    {
        // Under the lock, so that the engines are reset between blocks rather than under one.
        const juce::ScopedLock sl (callbackLock);

        if (adapterRendering)
            return;

        // The adapter takes a new range start only while stopped; a running transport starts again.
        const auto running = adapter.getState() != WaveToVelmar::stopped;

        if (running)
            adapter.setTransportState (WaveToVelmar::stopped);

        adapter.setStartOrSeek (start);
        adapter.setRangeEnd (end);

        if (running)
        {
            passes.beginRun();
            adapter.setTransportState (WaveToVelmar::playing);
        }
    }

    reportTransport();
}

juce::Result Player::startTrainer (const TrainerSettings& settings)
{
    if (! hasWave())
        return juce::Result::fail ("no file is loaded");

    // Made here, where allocating is fine; the previous click comes back to be freed outside the lock.
    auto click = PassInterlude::makeClick (getWaveSampleRate());

    {
        const juce::ScopedLock sl (callbackLock);
        passes.install (settings, getWaveSampleRate(), click);
    }

    if (isRunning())
        passes.beginRun();

    trainerWatch.start();
    return juce::Result::ok();
}

void Player::stopTrainer()
{
    {
        const juce::ScopedLock sl (callbackLock);
        passes.remove (adapter);
    }

    trainerWatch.stop();
    listeners.call ([this] (Listener& l) { l.trainerProgressed (passes.getProgress()); });
}
