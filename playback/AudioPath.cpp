#include "MainContentComponent.h"
#include "Palette.h"

// The audio callbacks of the main content and the transport as the audio thread sees it.

void MainContentComponent::prepareToPlay (int, double sampleRate)
{
    if (deviceSampleRate.has_value() && *deviceSampleRate == sampleRate)
        return;

    deviceSampleRate = sampleRate;

    // The wave is held at the device rate, so a new rate means decoding the file again.
    if (currentFilePath.isNotEmpty() && fileForPath (currentFilePath).exists())
    {
        const auto result = tryLoadAudioFile (currentFilePath);

        if (result.failed())
            showLoadError (result.getErrorMessage());
    }
}

// Audio thread, audio callback lock held. Must not allocate; the only lock it takes is
// streamLock, around the write of the live stream.
void MainContentComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    if (renderBusy.load())
        return;

    if (adapter.state.load() == WaveToVelmar::stopped || adapter.paused.load())
    {
        block.clearActiveBufferRegion();
        return;
    }

    if (adapter.engineA == nullptr)
        return;

    adapter.renderNextBlock (block);
    waveform.setPlayPosition (adapter.reportedPosition.load());

    const juce::ScopedLock sl (streamLock);

    if (streamWriter != nullptr)
    {
        streamWriter->writeFromFloatArrays (block.buffer->getArrayOfReadPointers(), block.buffer->getNumChannels(),
                                            block.numSamples);
        streamWriter->flush();
    }
}

void MainContentComponent::releaseResources()
{
    adapter.setTransportState (WaveToVelmar::stopped);

    // The device no longer calls back, so the writer can go without streamLock; the change
    // message just sent resets the stream button.
    if (streamWriter != nullptr)
    {
        streamWriter->flush();
        streamWriter = nullptr;
    }
}

void MainContentComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &adapter)
        return;

    if (adapter.state.load() == WaveToVelmar::stopped || adapter.paused.load())
    {
        stopStream();
        playButton.setButtonText ("play");
        playButton.setToggleState (false, juce::dontSendNotification);
        pauseButton.setToggleState (false, juce::dontSendNotification);
        settingsButton.setEnabled (true);
        return;
    }

    if (streamWriter != nullptr)
    {
        streamButton.setButtonText ("RECORDING");
        streamButton.setColour (juce::TextButton::buttonColourId, Palette::recording);
    }

    // The device cannot be changed under a running transport.
    closeSettingsWindows();
    playButton.setButtonText ("stop");
    settingsButton.setEnabled (false);
}

void MainContentComponent::stopPlayback()
{
    adapter.setTransportState (WaveToVelmar::stopped);
    playButton.setButtonText ("play");
    playButton.setToggleState (false, juce::dontSendNotification);
}

void MainContentComponent::handlePlayButton()
{
    if (adapter.state.load() == WaveToVelmar::stopped)
    {
        adapter.setTransportState (WaveToVelmar::playing);
        freezeButton.setToggleState (false, juce::sendNotificationSync);
        pauseButton.setToggleState (false, juce::sendNotificationSync);
        streamButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
        return;
    }

    // Finishing lets the engines' tails play out before the adapter stops by itself.
    adapter.setTransportState (WaveToVelmar::finishing);
    freezeButton.setToggleState (false, juce::sendNotificationSync);
    pauseButton.setToggleState (false, juce::sendNotificationSync);
}

void MainContentComponent::stopStream()
{
    const juce::ScopedLock sl (streamLock);

    if (streamWriter != nullptr)
    {
        streamWriter->flush();
        streamWriter = nullptr;
    }

    streamButton.setButtonText ("stream output");
    streamButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
    saveOutputButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
}
