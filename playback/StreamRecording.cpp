#include "MainContentComponent.h"
#include "Palette.h"

// Live recording of the output: the stream button, arming a file, the button's states and
// closing. The blocks themselves are written by getNextAudioBlock on the audio thread.

namespace
{
const juce::Colour streamWaiting { 0xffb8860b };
} // namespace

std::unique_ptr<juce::FileChooser> MainContentComponent::makeSaveChooser() const
{
    // An empty (or unusable) folder leaves the starting folder to the dialog.
    const auto saveFolder = properties.getValue (Persistence::saveFolderKey, {});
    return std::make_unique<juce::FileChooser> ("Select a file to SAVE to...",
                                                juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder) : juce::File(),
                                                "*.wav",
                                                true);
}

void MainContentComponent::streamButtonClicked()
{
    if (adapter.getLength() == 0)
        return;

    // A second press ends the stream, armed or running, without a dialog.
    if (streamOutput.isOpen())
    {
        stopStream();
        return;
    }

    closeSettingsWindows();

    saveChooser = makeSaveChooser();
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  if (const auto file = chooser.getResult(); file != juce::File())
                                      startStream (file);
                              });
}

bool MainContentComponent::startStream (const juce::File& file)
{
    if (adapter.getLength() == 0 || streamOutput.isOpen())
        return false;

    // The file takes the device's blocks, so it runs at the device's rate.
    const auto rate = deviceSampleRate.value_or (waveSampleRate);

    if (! streamOutput.open (file, rate, adapter.getWave().getNumChannels()))
    {
        showSaveError (file);
        return false;
    }

    // Recording starts with the next block when the transport already runs; otherwise the
    // stream waits for play.
    showStreamState (adapter.state.load() == WaveToVelmar::stopped ? StreamState::waiting : StreamState::recording);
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
    streamOutput.close();
    streamButton.setButtonText ("stream output");
    streamButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
    saveOutputButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
}

void MainContentComponent::showSaveError (const juce::File& file)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            "Error saving file",
                                            "Unable to create the file\n" + file.getFullPathName(),
                                            "OK");
}
