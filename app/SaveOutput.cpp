#include "MainContentComponent.h"

// The "save output" render: the play range once through both configurations into a file in the
// format its extension names (WAV, AIFF, FLAC or Ogg Vorbis).
// The player renders on its own thread; a progress window in front of the main window shows how
// far it has come and can cancel it, and the sound device plays silence meanwhile.

void MainContentComponent::saveOutputClicked()
{
    if (! player.hasWave())
        return;

    // An armed or running stream owns the output.
    if (player.isStreaming())
        return;

    stopPlayback();
    closeSettingsWindows();

    saveChooser = makeSaveChooser (OutputFormat::fileWildcard());
    saveChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeThis = juce::Component::SafePointer<MainContentComponent> (this)] (const juce::FileChooser& chooser)
        {
        const auto file = chooser.getResult();

        if (file == juce::File())
            return;

        // The dialog is still on screen while this runs; a progress window
        // opened from here would come up behind it.
        juce::MessageManager::callAsync (
            [safeThis, file]
            {
            if (safeThis != nullptr)
                safeThis->renderToFile (file);
        });
        });
}

bool MainContentComponent::renderToFile (const juce::File& chosen)
{
    if (! player.hasWave() || player.isStreaming() || player.isRendering())
        return false;

    // The format follows the extension; a name typed without one is kept as WAV.
    const auto file = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (".wav") : chosen;

    // The dialog ran asynchronously, so the transport may have been started meanwhile.
    stopPlayback();

    if (const auto started = player.startRender (file); started.failed())
    {
        showSaveError (started.getErrorMessage());
        return false;
    }

    Persistence::rememberSaveFolder (properties, file);

    // The transport stays stopped and nothing is recorded live meanwhile: only this button says
    // what is going on.
    saveOutputButton.setButtonText ("saving...");
    renderProgress = std::make_unique<ProgressWindow> (
        "Saving audio...", "Saving " + file.getFileName(), *this, [this] { return player.getRenderProgress(); },
        [this] { player.cancelRender(); });
    return true;
}

void MainContentComponent::renderFinished (const juce::File&, const juce::Result& result)
{
    renderProgress = nullptr;
    saveOutputButton.setButtonText ("save output");
    showStreamIdle();

    if (result.failed() && result.getErrorMessage() != cancelledReason)
        showSaveError (result.getErrorMessage());
}
