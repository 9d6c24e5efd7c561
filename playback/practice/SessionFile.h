#pragma once

#include "Session.h"

#include <optional>

// A session as a small JSON text that people can read and write by hand: the form in which Velmar
// keeps each file's session and exports and imports one (README, "The session file").
//
// Reading is forgiving: every part that is missing keeps its default, every part that is present
// but unusable (a speed out of reach, a loop without an end, a count that is not a number) is left
// out and named, and the rest is taken. Only a text that is not a session at all gives nothing.
// Message thread (or any one thread at a time); no shared state.
namespace SessionFile
{
inline constexpr const char* extension = ".velmar";

struct Reading
{
    // The session read, or none when the text held none (then `failure` says why, in words fit
    // to show the user).
    std::optional<Session> session;
    juce::String failure;

    // What was present but could not be taken, in short phrases ("the speed", "loop 3").
    juce::StringArray leftOut;

    // Loops and markers whose name another one had already ("loop 3 to \"Verse (2)\"").
    juce::StringArray renamed;
};

juce::String toText (const Session& session);
Reading fromText (const juce::String& text);

// A missing or unreadable file reads as a failure.
Reading read (const juce::File& file);

// Writes through a temporary file beside the target that then replaces it (FileReplacement), so
// that the target is always either the old session or the whole new one, also on a full disk.
juce::Result write (const juce::File& file, const Session& session);
} // namespace SessionFile
