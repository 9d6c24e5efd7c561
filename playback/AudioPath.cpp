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
// the stream's, around the write of the live stream.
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
    streamOutput.writeBlock (block);
}

void MainContentComponent::releaseResources()
{
    adapter.setTransportState (WaveToVelmar::stopped);

    // The change message just sent resets the stream button.
    streamOutput.close();
}

void MainContentComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &adapter)
        return;

    if (adapter.state.load() == WaveToVelmar::stopped || adapter.paused.load())
    {
        // A render's file stays open until its task has returned; the render closes it.
        if (! renderBusy.load())
            stopStream();

        playButton.setButtonText ("play");
        playButton.setToggleState (false, juce::dontSendNotification);
        pauseButton.setToggleState (false, juce::dontSendNotification);
        settingsButton.setEnabled (true);
        return;
    }

    if (streamOutput.isOpen())
        showStreamState (StreamState::recording);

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
