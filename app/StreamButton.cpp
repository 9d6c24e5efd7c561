#include "MainContentComponent.h"
#include "Palette.h"

// Live recording of the output: the stream button, arming a file and the button's states. The
// player records; it ends the stream itself when playback stops and says so in streamClosed.

namespace
{
const juce::Colour streamWaiting { 0xffb8860b };
} // namespace

std::unique_ptr<juce::FileChooser> MainContentComponent::makeSaveChooser (const juce::String& patterns) const
{
    // An empty (or unusable) folder leaves the starting folder to the dialog.
    const auto saveFolder = properties.getValue (Persistence::saveFolderKey, {});
    return std::make_unique<juce::FileChooser> (
        "Select a file to SAVE to...", juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder) : juce::File(),
        patterns, true);
}

void MainContentComponent::streamButtonClicked()
{
    if (! player.hasWave())
        return;

    // A second press ends the stream, armed or running, without a dialog.
    if (player.isStreaming())
    {
        stopStream();
        return;
    }

    closeSettingsWindows();

    // The stream must stay a valid file after every block, which only WAV does.
    saveChooser = makeSaveChooser ("*.wav");
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chooser)
                              {
        if (const auto file = chooser.getResult(); file != juce::File())
            startStream (file);
    });
}

bool MainContentComponent::startStream (const juce::File& file)
{
    if (! player.hasWave() || player.isStreaming() || player.isRendering())
        return false;

    if (const auto started = player.startStream (file); started.failed())
    {
        showSaveError (started.getErrorMessage());
        return false;
    }

    // Recording starts with the next block when the transport already runs; otherwise the
    // stream waits for play.
    showStreamState (player.isRunning() ? StreamState::recording : StreamState::waiting);
    Persistence::rememberSaveFolder (properties, file);
    return true;
}

void MainContentComponent::showStreamState (StreamState streamState)
{
    const auto recording = streamState == StreamState::recording;
    streamButton.setButtonText (recording ? "RECORDING" : "waiting play");
    streamButton.setColour (juce::TextButton::buttonColourId, recording ? Palette::recording : streamWaiting);
}

void MainContentComponent::stopStream()
{
    player.stopStream();
    showStreamIdle();
}

void MainContentComponent::showStreamIdle()
{
    streamButton.setButtonText ("stream output");
    streamButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
    saveOutputButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
}

void MainContentComponent::streamClosed (const juce::File& file, juce::int64 lostSamples, const juce::Result& written)
{
    showStreamIdle();

    if (written.failed())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Recording stopped",
                                                "The stream stopped: " + written.getErrorMessage()
                                                    + ". What was recorded until then is kept in\n"
                                                    + file.getFullPathName(),
                                                "OK");
        return;
    }

    if (lostSamples <= 0)
        return;

    const auto seconds = (double) lostSamples
                         / juce::jmax (1.0, player.getOutputSampleRate().value_or (player.getWaveSampleRate()));
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Recording incomplete",
                                            "The disk could not keep up with the stream: " + juce::String (seconds, 1)
                                                + " s of the playback are missing from\n" + file.getFullPathName(),
                                            "OK");
}

void MainContentComponent::showSaveError (const juce::String& reason)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error saving file", reason, "OK");
}
