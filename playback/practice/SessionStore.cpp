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
    const auto file = fileFor (fingerprint);
    auto reading = SessionFile::read (file);

    // A stored session that cannot be read would be refused at every open of its song; it is set
    // aside (kept for the curious, out of the way) and the next store writes a new one.
    if (! reading.session && file.existsAsFile())
    {
        const auto aside = folder.getNonexistentChildFile (file.getFileName(), damagedSuffix, false);
        reading.failure << (file.moveFileTo (aside) ? " and is kept as " + aside.getFileName()
                                                    : juce::String (" and could not be set aside"));
    }

    return reading;
}

juce::Result SessionStore::save (const Session& session) const
{
    if (session.source.fingerprint.isEmpty())
        return juce::Result::fail ("the session belongs to no file");

    return SessionFile::write (fileFor (session.source.fingerprint), session);
}
