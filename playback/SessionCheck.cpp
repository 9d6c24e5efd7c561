#include "SessionCheck.h"

namespace
{
// "a", "a and b", "a, b and c".
juce::String listed (const juce::StringArray& items)
{
    if (items.size() <= 1)
        return items.joinIntoString ({});

    juce::StringArray allButLast (items);
    allButLast.remove (allButLast.size() - 1);
    return allButLast.joinIntoString (", ") + " and " + items[items.size() - 1];
}

juce::String counted (int count, const juce::String& singular)
{
    return (count == 1 ? "1 " + singular : juce::String (count) + " " + singular + "s") + " outside the wave";
}
} // namespace

CheckedSession checkSession (SessionFile::Reading reading, const juce::String& description, const SessionSource& loaded,
                             double waveSeconds)
{
    CheckedSession checked;

    if (! reading.session)
    {
        checked.notice = description + " could not be read (" + reading.failure + ")";
        return checked;
    }

    auto& session = *reading.session;
    juce::StringArray remarks;

    // A session written by hand may name no file; one that names another is still used, so that a
    // teacher's session fits the student's copy of the song in another format.
    if (session.source.fingerprint.isNotEmpty() && session.source.fingerprint != loaded.fingerprint)
        remarks.add ("made for "
                     + (session.source.fileName.isNotEmpty() ? session.source.fileName : juce::String ("another file")));

    auto leftOut = reading.leftOut;
    const auto dropped = session.keepInside (waveSeconds);

    if (dropped.loops > 0)
        leftOut.add (counted (dropped.loops, "loop"));

    if (dropped.markers > 0)
        leftOut.add (counted (dropped.markers, "marker"));

    if (dropped.range)
        leftOut.add ("a play range outside the wave");

    if (! leftOut.isEmpty())
        remarks.add ("left out " + listed (leftOut));

    if (! remarks.isEmpty())
        checked.notice = description + ": " + remarks.joinIntoString ("; ");

    session.source = loaded;
    checked.session = std::move (session);
    return checked;
}
