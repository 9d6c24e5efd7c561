/*
 * Carries a session between the SessionKeeper and a .velmar file. Export writes the keeper's
 * current session, controls included. Import reads a file and fits it to the song in memory
 * through checkSession. It then replaces the keeper's session and puts the file's sound settings
 * onto the controls. Every outcome is reported as one line through notice. The chooser functions
 * keep the dialog in a member while it is open and act on its result only if this object still
 * exists.
 */
#include "SessionExchange.h"

#include "Persistence.h"
#include "SessionPlayback.h"

namespace
{
// The plural is a trailing "s": 1 gives "1 loop", while 0 and 3 give "0 loops" and "3 loops".
juce::String countOf (size_t count, const juce::String& singular)
{
    return juce::String ((int) count) + " " + singular + (count == 1 ? "" : "s");
}
} // namespace

SessionExchange::SessionExchange (SessionKeeper& keeper, Player& playerToUse, juce::PropertySet& props,
                                  std::function<void (const SoundSettings&)> show,
                                  std::function<void (const juce::String&)> say)
    : sessions (keeper),
      player (playerToUse),
      properties (props),
      showSound (std::move (show)),
      notice (std::move (say))
{
}

bool SessionExchange::exportSession (const juce::File& chosen)
{
    // With no file in memory there is no session to write.
    if (! sessions.hasFile())
        return false;

    // A name typed without an extension gets the session extension; a name with another extension
    // is kept as typed.
    const auto file = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (SessionFile::extension) : chosen;
    // current() includes the controls as they are now, not only the loops, markers and trainer
    // settings.
    const auto written = SessionFile::write (file, sessions.current());

    if (written.failed())
    {
        notice ("The session could not be exported: " + written.getErrorMessage());
        return false;
    }

    Persistence::rememberSaveFolder (properties, file);
    notice ("Session exported to " + file.getFullPathName());
    return true;
}

bool SessionExchange::importSession (const juce::File& file)
{
    if (! sessions.hasFile())
        return false;

    // The file's session is checked against the song in memory, its source and its wave length; a
    // result without a session carries the reason in its notice.
    const auto checked = checkSession (SessionFile::read (file), file.getFileName(), sessions.get().source,
                                       SessionPlayback::waveSeconds (player));

    if (! checked.session)
    {
        notice (checked.notice);
        return false;
    }

    // The imported trainer settings take over from a trainer that runs.
    player.stopTrainer();
    sessions.replace (*checked.session);
    showSound (checked.session->sound);
    // A notice from the check, saying what the import lacked, takes the place of the counts, which
    // otherwise read like "Imported a.velmar: 1 loop and 0 markers".
    notice (checked.notice.isNotEmpty()
                ? checked.notice
                : "Imported " + file.getFileName() + ": " + countOf (checked.session->loops.size(), "loop") + " and "
                      + countOf (checked.session->markers.size(), "marker"));
    return true;
}

void SessionExchange::exportFromChooser()
{
    if (! sessions.hasFile())
        return;

    const auto saveFolder = properties.getValue (Persistence::saveFolderKey, {});
    // The last save folder when it is an absolute path, else the song's own folder; the suggested
    // name below is the song's name with the session extension.
    const auto folder = juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder)
                                                                : player.getCurrentFile().getParentDirectory();

    // Kept in a member so the asynchronous dialog outlives this call; a new dialog replaces an
    // older one.
    chooser = std::make_unique<juce::FileChooser> (
        "Export the session as...",
        folder.getChildFile (player.getCurrentFile().getFileNameWithoutExtension() + SessionFile::extension),
        juce::String ("*") + SessionFile::extension, true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this, alive = std::weak_ptr<bool> (alive)] (const juce::FileChooser& c)
                          {
        // A cancelled dialog gives an empty file, and the weak pointer expires once this object is
        // destroyed, so a late callback does nothing.
        if (const auto file = c.getResult(); ! alive.expired() && file != juce::File())
            exportSession (file);
    });
}

void SessionExchange::importFromChooser()
{
    if (! sessions.hasFile())
        return;

    const auto saveFolder = properties.getValue (Persistence::saveFolderKey, {});

    // With no remembered folder, the empty File leaves the starting folder to the dialog.
    chooser = std::make_unique<juce::FileChooser> (
        "Import a session...", juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder) : juce::File(),
        juce::String ("*") + SessionFile::extension, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, alive = std::weak_ptr<bool> (alive)] (const juce::FileChooser& c)
                          {
        if (const auto file = c.getResult(); ! alive.expired() && file != juce::File())
            importSession (file);
    });
}
