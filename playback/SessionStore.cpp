/*
 * Keeps one session file per source fingerprint in a subfolder of the settings folder. load and
 * save both use fileFor, so a fingerprint always maps to the same path.
 */
#include "SessionStore.h"

SessionStore::SessionStore (const juce::File& settingsFolder)
    : folder (settingsFolder.getChildFile (folderName))
{
}

juce::File SessionStore::fileFor (const juce::String& fingerprint) const
{
    return folder.getChildFile (fingerprint + SessionFile::extension);
}

SessionFile::Reading SessionStore::load (const juce::String& fingerprint) const
{
    return SessionFile::read (fileFor (fingerprint));
}

juce::Result SessionStore::save (const Session& session) const
{
    // With an empty fingerprint, the file name would be just the extension, shared by every
    // session without a source.
    if (session.source.fingerprint.isEmpty())
        return juce::Result::fail ("the session belongs to no file");

    return SessionFile::write (fileFor (session.source.fingerprint), session);
}
