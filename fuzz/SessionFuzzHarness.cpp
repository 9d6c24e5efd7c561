/*
 * Parses the fuzz text as a session file and fits it with checkSession to a ten-second wave. It
 * then checks the notice and the loop and marker names of both sessions. It also checks that the
 * written text is a fixed point of reading and writing, and that a save and load through a
 * SessionStore in a temporary folder return the same session. Each check returns its text at once,
 * so the result is the first failure, or empty.
 */
#include "SessionFuzzHarness.h"

#include "SessionCheck.h"
#include "SessionStore.h"

#include <set>

namespace
{
constexpr double waveSeconds = 10.0;
constexpr int longestNotice = 400;

// Treats as control characters everything below 0x20, which includes tab and newline, and 0x7f to
// 0x9f. A notice with a line break therefore fails.
bool holdsControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || (c >= 0x7f && c < 0xa0))
            return true;

    return false;
}

template <typename Item>
std::string checkNames (const std::vector<Item>& items, size_t most, const char* what)
{
    // The count is checked before any name. Each name must then be set, short enough, free of
    // control characters and not already in the set: two loops both named A give "two loops named
    // A".
    if (items.size() > most)
        return std::string ("more ") + what + " than a session holds";

    std::set<juce::String> names;

    for (const auto& item : items)
    {
        if (item.name.isEmpty() || item.name.length() > Session::longestName || holdsControlCharacters (item.name))
            return std::string ("an unfit name among the ") + what + ": " + item.name.substring (0, 80).toStdString();

        if (! names.insert (item.name).second)
            return std::string ("two ") + what + " named " + item.name.toStdString();
    }

    return {};
}

std::string checkNotice (const juce::String& notice)
{
    if (notice.length() > longestNotice || holdsControlCharacters (notice))
        return "the notice is not one short line: " + notice.substring (0, 120).toStdString();

    return {};
}

// The session store of this process, in a folder of its own that is removed at exit.
const SessionStore& store()
{
    static const juce::TemporaryFile folder;
    static const SessionStore sessions (folder.getFile());
    return sessions;
}
} // namespace

std::string runSessionFuzzInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) size);
    const auto reading = SessionFile::fromText (text);
    // checkSession runs even on a refused reading. Its notice is therefore checked before it is
    // known whether a session was read.
    const auto checked = checkSession (reading, "song.velmar", { "song.wav", "1-2-3" }, waveSeconds);

    if (const auto broken = checkNotice (checked.notice); ! broken.empty())
        return broken;

    // A refusal with a reason is an accepted outcome and ends the run with no failure.
    if (! reading.session)
        return reading.failure.isEmpty() ? "a refused text gives no reason" : "";

    // Names are checked both in the session as read and in the session as fitted by checkSession.
    for (const auto* session : { &*reading.session, &*checked.session })
    {
        if (auto broken = checkNames (session->loops, Session::mostLoops, "loops"); ! broken.empty())
            return broken;

        if (auto broken = checkNames (session->markers, Session::mostMarkers, "markers"); ! broken.empty())
            return broken;
    }

    // Values are written rounded (seconds to the microsecond, the rest to 1e-4), so the first
    // text the program writes is the fixed point: read again, it is written the same.
    const auto written = SessionFile::toText (*checked.session);
    const auto again = SessionFile::fromText (written);

    if (! again.session || ! again.leftOut.isEmpty() || ! again.renamed.isEmpty()
        || SessionFile::toText (*again.session) != written)
        return "the program's own session text does not read back the same: "
               + (again.failure + again.leftOut.joinIntoString (", ")).toStdString();

    const auto& session = *again.session;

    if (const auto saved = store().save (session); saved.failed())
        return "the store refuses a session: " + saved.getErrorMessage().toStdString();

    // Loaded back by the source fingerprint and compared whole against the session that was saved.
    const auto stored = store().load (session.source.fingerprint);

    if (! stored.session || *stored.session != session)
        return "the stored session does not come back the same: " + stored.failure.toStdString();

    return {};
}
