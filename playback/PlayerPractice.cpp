#include "Player.h"

// The player's practice operations: jumping to a named loop and the speed trainer.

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
