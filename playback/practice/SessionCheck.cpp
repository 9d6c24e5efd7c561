#include "SessionCheck.h"

#include <algorithm>

namespace
{
// A notice is one line on the window or the terminal: a few items are named, the rest counted,
// and the line is cut where a reader stops reading.
constexpr int mostItemsNamed = 6;
constexpr int longestNotice = 400; // characters

// "a", "a and b", "a, b and c", "a, b, ... f and 12 more".
juce::String listed (const juce::StringArray& items)
{
    if (items.size() <= 1)
        return items.joinIntoString ({});

    juce::StringArray named;

    for (int i = 0; i < std::min (items.size(), mostItemsNamed); ++i)
        named.add (items[i]);

    const auto more = items.size() - named.size();
    const auto last = more > 0 ? juce::String (more) + " more" : named[named.size() - 1];

    if (more == 0)
        named.remove (named.size() - 1);

    return named.joinIntoString (", ") + " and " + last;
}

juce::String oneLine (const juce::String& notice)
{
    return notice.length() <= longestNotice
               ? notice
               : notice.substring (0, longestNotice - 1).trimEnd() + juce::String::fromUTF8 ("\u2026");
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
        checked.notice = oneLine (description + " could not be read (" + reading.failure + ")");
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

    if (! reading.renamed.isEmpty())
        remarks.add ("renamed " + listed (reading.renamed) + ", as names are kept unique");

    if (! remarks.isEmpty())
        checked.notice = oneLine (description + ": " + remarks.joinIntoString ("; "));

    session.source = loaded;
    checked.session = std::move (session);
    return checked;
}
