#pragma once

#include "SessionFile.h"

// Where Velmar keeps the session of every file it has opened: one session file per audio file,
// named by the audio file's fingerprint, in a folder of its own under the settings folder, never
// beside the user's audio. Message thread.
class SessionStore
{
public:
    static constexpr const char* folderName = "Sessions";
    // Appended to the name of a stored session that could not be read when it is set aside.
    static constexpr const char* damagedSuffix = ".damaged";

    // `settingsFolder` is the folder that holds the program's settings; tests give their own.
    explicit SessionStore (const juce::File& settingsFolder);

    juce::File fileFor (const juce::String& fingerprint) const;

    // The stored session of the file with this fingerprint; a failure when there is none or it
    // cannot be read at all (then the file is renamed out of the way, and the failure says so).
    SessionFile::Reading load (const juce::String& fingerprint) const;

    // Stores the session under its source's fingerprint (replacing the previous one whole).
    juce::Result save (const Session& session) const;

private:
    juce::File folder;
};
