/*
 * Both the chooser and a drop end in openFile, which turns freeze off, stops playback and hands
 * the file to the player. loadStarted leaves the current session and shows the load caption in
 * front of the overview. loadFinished hides that caption unless another load is still running. On
 * success it remembers the folder, shows the new wave and restores the file's session; on failure
 * it reports the reason, except when the reason is cancelledReason.
 */
#include "MainContentComponent.h"

// Opening and dropping audio files. The player loads them in the background while the overview
// shows the progress; what it loaded, or why it could not, arrives in loadFinished.

namespace
{
juce::File fileForPath (const juce::String& path)
{
    // A dropped path that is relative is resolved against the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool isReadableExtension (const juce::AudioFormatManager& formats, const juce::String& extension)
{
    // A name without an extension never counts as readable, so no format is asked.
    if (extension.isEmpty())
        return false;

    for (auto* format : formats)
        if (format->getFileExtensions().contains (extension, true))
            return true;

    return false;
}
} // namespace

void MainContentComponent::openFileFromChooser()
{
    // The folder last stored by rememberOpenedFolder on a successful load; a value that is not an
    // absolute path leaves the chooser at its default folder.
    const auto openFolder = properties.getValue (Persistence::openFolderKey, {});
    auto wildcard = player.getFormats().getWildcardForAllFormats();

    // When no registered format gives a wildcard, every file is offered.
    if (wildcard.trim().isEmpty())
        wildcard = "*";

    // The chooser is kept in a member so that it outlives the asynchronous dialog it launches.
    openChooser = std::make_unique<juce::FileChooser> (
        "Select an audio file...", juce::File::isAbsolutePath (openFolder) ? juce::File (openFolder) : juce::File(),
        wildcard, true);
    closeSettingsWindows();

    openChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
        // A cancelled dialog gives an empty File, and nothing is opened.
        if (const auto chosen = chooser.getResult(); chosen != juce::File())
            openFile (chosen);
    });
}

bool MainContentComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first dragged file is checked, and filesDropped opens only that one.
    return ! files.isEmpty() && isReadableExtension (player.getFormats(), fileForPath (files[0]).getFileExtension());
}

void MainContentComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        openFile (fileForPath (files[0]));
}

void MainContentComponent::openFile (const juce::File& file)
{
    freezeButton.setToggleState (false, juce::sendNotificationSync);
    stopPlayback();
    player.load (file);
}

void MainContentComponent::loadStarted (const juce::File& file)
{
    leaveSession();
    loadProgress.setCaption ("Loading " + file.getFileName() + "...");
    loadProgress.setVisible (true);
    loadProgress.toFront (false);
}

void MainContentComponent::loadFinished (const juce::File& file, const juce::Result& result)
{
    // If another load has started meanwhile, its caption stays up.
    if (! player.isLoading())
        loadProgress.setVisible (false);

    if (result.wasOk())
    {
        Persistence::rememberOpenedFolder (properties, file);
        showLoadedWave();
        restoreSession (file);
    }
    else if (result.getErrorMessage() != cancelledReason)
    {
        showLoadError (file, result.getErrorMessage());
    }
}

void MainContentComponent::showLoadedWave()
{
    fileName = player.getCurrentFile().getFileName();

    for (auto* button : { &playButton, &pauseButton, &saveOutputButton, &streamButton })
        button->setEnabled (true);

    waveform.buildOverview (player.getWave(), fileName);
    waveform.setEndMarker (player.getRangeEnd());
    waveform.setStartMarker (player.getRangeStart());
    waveform.repaint();
    player.setLooping (loopButton.getToggleState());
}

void MainContentComponent::showLoadError (const juce::File& file, const juce::String& reason)
{
    // The reason gets a capital first letter and a full stop, so "unsupported format" reads
    // "Unsupported format.".
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error loading file",
                                            "Unable to load audio file\n" + file.getFullPathName() + "\n\n"
                                                + reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".",
                                            "OK");
}
