#pragma once

#include "SessionFile.h"

// A session read from disk, made fit for the audio file that is loaded: loops, markers and a play
// range that do not lie inside its wave are dropped, and whatever was wrong (a damaged file, one
// made for another audio file, parts left out) is said in one line that the user can be shown.
// Nothing here refuses: the audio file always plays, with as much of the session as is usable.
struct CheckedSession
{
    std::optional<Session> session; // none when nothing could be read
    juce::String notice;            // empty when everything was taken as it was
};

// `description` names the session in the notice ("song.velmar", "The saved session of
// song.wav"); `loaded` is the audio file in memory and `waveSeconds` its length. The session
// returned belongs to `loaded`.
CheckedSession checkSession (SessionFile::Reading reading, const juce::String& description, const SessionSource& loaded,
                             double waveSeconds);
