#include "MainContentComponent.h"

#include "SessionPlayback.h"

// Export and import of a session as a .velmar file, so that a teacher can hand a student the loops,
// markers and speeds of a song. An import takes whatever of the file fits the song in memory.

namespace
{
juce::String countOf (size_t count, const juce::String& singular)
{
    return juce::String ((int) count) + " " + singular + (count == 1 ? "" : "s");
}
} // namespace

bool MainContentComponent::exportSession (const juce::File& chosen)
{
    if (! sessions.hasFile())
        return false;

    const auto file = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (SessionFile::extension) : chosen;
    const auto written = SessionFile::write (file, sessions.current());

    if (written.failed())
    {
        showNotice ("The session could not be exported: " + written.getErrorMessage());
        return false;
    }

    Persistence::rememberSaveFolder (properties, file);
    showNotice ("Session exported to " + file.getFullPathName());
    return true;
}

bool MainContentComponent::importSession (const juce::File& file)
{
    if (! sessions.hasFile())
        return false;

    const auto checked = checkSession (SessionFile::read (file), file.getFileName(), sessions.get().source,
                                       SessionPlayback::waveSeconds (player));

    if (! checked.session)
    {
        showNotice (checked.notice);
        return false;
    }

    // The imported trainer settings take over from a trainer that runs.
    player.stopTrainer();
    sessions.replace (*checked.session);
    showControls (checked.session->sound);
    showNotice (checked.notice.isNotEmpty()
                    ? checked.notice
                    : "Imported " + file.getFileName() + ": " + countOf (checked.session->loops.size(), "loop")
                          + " and " + countOf (checked.session->markers.size(), "marker"));
    return true;
}

void MainContentComponent::exportSessionFromChooser()
{
    if (! sessions.hasFile())
        return;

    const auto saveFolder = properties.getValue (Persistence::saveFolderKey, {});
    const auto folder = juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder)
                                                                : player.getCurrentFile().getParentDirectory();

    sessionChooser = std::make_unique<juce::FileChooser> (
        "Export the session as...",
        folder.getChildFile (player.getCurrentFile().getFileNameWithoutExtension() + SessionFile::extension),
        juce::String ("*") + SessionFile::extension, true);
    sessionChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeThis = juce::Component::SafePointer<MainContentComponent> (this)] (const juce::FileChooser& chooser)
        {
        if (const auto file = chooser.getResult(); safeThis != nullptr && file != juce::File())
            safeThis->exportSession (file);
        });
}

void MainContentComponent::importSessionFromChooser()
{
    if (! sessions.hasFile())
        return;

    const auto saveFolder = properties.getValue (Persistence::saveFolderKey, {});

    sessionChooser = std::make_unique<juce::FileChooser> (
        "Import a session...", juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder) : juce::File(),
        juce::String ("*") + SessionFile::extension, true);
    sessionChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<MainContentComponent> (this)] (const juce::FileChooser& chooser)
        {
        if (const auto file = chooser.getResult(); safeThis != nullptr && file != juce::File())
            safeThis->importSession (file);
        });
}
