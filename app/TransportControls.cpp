#include "MainContentComponent.h"
#include "Palette.h"

// The device's callbacks, which go straight to the player, the transport buttons, and what the
// buttons show when the player reports a change.

void MainContentComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    player.prepareToPlay (samplesPerBlockExpected, sampleRate);
}

// Audio thread: the player renders; the needle only takes the new position (an atomic store).
void MainContentComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    if (player.getNextAudioBlock (block))
        waveform.setPlayPosition (player.getPlayPosition());
}

void MainContentComponent::releaseResources()
{
    player.releaseResources();
}

void MainContentComponent::transportChanged()
{
    if (! player.isRunning() || player.isPaused())
    {
        playButton.setButtonText ("play");
        playButton.setToggleState (false, juce::dontSendNotification);
        pauseButton.setToggleState (false, juce::dontSendNotification);
        settingsButton.setEnabled (true);
        return;
    }

    if (player.isStreaming())
        showStreamState (StreamState::recording);

    // The device cannot be changed under a running transport.
    closeSettingsWindows();
    playButton.setButtonText ("stop");
    settingsButton.setEnabled (false);
}

void MainContentComponent::stopPlayback()
{
    player.stop();
    playButton.setButtonText ("play");
    playButton.setToggleState (false, juce::dontSendNotification);
}

void MainContentComponent::handlePlayButton()
{
    if (! player.isRunning())
    {
        // Playing into nothing would look like playing: the button would say "stop" while
        // nothing sounds and the needle stands still.
        if (deviceManager.getCurrentAudioDevice() == nullptr)
        {
            playButton.setToggleState (false, juce::dontSendNotification);
            showNoOutputDevice();
            return;
        }

        player.play();
        freezeButton.setToggleState (false, juce::sendNotificationSync);
        pauseButton.setToggleState (false, juce::sendNotificationSync);
        streamButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
        return;
    }

    // Finishing lets the engines' tails play out before the player stops by itself.
    player.finish();
    freezeButton.setToggleState (false, juce::sendNotificationSync);
    pauseButton.setToggleState (false, juce::sendNotificationSync);
}

void MainContentComponent::showNoOutputDevice()
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "No audio output device",
                                            "Velmar has no sound output to play through.\n\n"
                                            "Start a JACK server, or choose an output device under \"settings\", "
                                            "then press play again. Loading files and \"save output\" work "
                                            "without one.",
                                            "OK");
}
