/*
 * Turns a Session into JSON text of a fixed layout and reads such text back. Writing builds each
 * member with number, quoted, inlineObject and lines; write sends the text through a
 * FileReplacement, which is committed only after the stream is closed. Reading checks the file,
 * parses it with JsonReader, checks the kind member, then reads the source, sound, loops, markers,
 * trainer and analysis each on its own. A value that cannot be used keeps the Session's default
 * and is named in leftOut. Loops and markers go in through Session::addLoop and addMarker, so the
 * naming and limits are the same as for items made by hand.
 */
#include "SessionFile.h"

#include "FileReplacement.h"
#include "JsonReader.h"
#include "PartSessionKeys.h"
#include "SpeedScale.h"
#include "Velmar.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
// fromText refuses any object whose kindKey member is not kindValue.
constexpr const char* kindKey = "velmar";
constexpr const char* kindValue = "session";
constexpr int formatVersion = 1;

// Seconds are kept to the microsecond, under a sample at every rate the engine runs at, so a
// position read back lands on the sample it was taken from.
constexpr int secondsDecimals = 6;
// Speeds, semitones, the mix and the trainer's values: far finer than any control moves.
constexpr int valueDecimals = 4;

// Index 0 is A and index 1 is B, the same order as SoundSettings' arrays and
// selectedConfiguration.
const char* const configurationNames[] = { "A", "B" };

// A session holds at most 2,000 loops and markers with names of 200 characters: under 1 MB.
constexpr juce::int64 largestFile = 4 * 1024 * 1024;

//==============================================================================
// Writing: a fixed layout, indented, one value per line, in the order the README lists them.

juce::String number (double value, int decimals)
{
    // For example, 12.5 at 4 decimals is written "12.5000" and trimmed to "12.5", and 100 becomes
    // "100.0000" and then "100". The check for a point keeps the zeros of a text without a point.
    auto text = juce::String (value, decimals);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A small negative that rounds to zero, such as -0.00001 at 4 decimals, becomes "-0.0000",
    // then "-0", and is written "0".
    return text == "-0" ? juce::String ("0") : text;
}

// JSON string syntax; characters beyond ASCII stay as they are (UTF-8), so names read naturally.
// Built in a std::string, which grows geometrically: the framework's String grows by what each
// append needs, which made a long name cost its length squared.
juce::String quoted (const juce::String& text)
{
    // Reserves the text's UTF-8 bytes plus the two quotes; escapes may still make the string grow.
    std::string result ("\"");
    result.reserve (text.getNumBytesAsUTF8() + 2);

    // Walks bytes, not characters: each byte of a multi-byte UTF-8 sequence is 0x80 or above and
    // is copied unchanged.
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if (c == '"' || c == '\\')
        {
            result += '\\';
            result += (char) c;
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", c);
            result += escaped;
        }
        else
        {
            result += (char) c;
        }
    }

    result += '"';
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

juce::String flag (bool value)
{
    return value ? "true" : "false";
}

// { "a": 1, "b": 2 } on one line.
juce::String inlineObject (std::initializer_list<std::pair<const char*, juce::String>> members,
                           const std::vector<std::pair<const char*, juce::var>>& more = {})
{
    // Members come already written as JSON text; `more` holds raw values, which are quoted when
    // they are strings and otherwise written as numbers at valueDecimals.
    juce::StringArray parts;

    for (auto& [key, value] : members)
        parts.add (quoted (key) + ": " + value);

    for (auto& [key, value] : more)
        parts.add (quoted (key) + ": " + (value.isString() ? quoted (value.toString()) : number (value, valueDecimals)));

    return "{ " + parts.joinIntoString (", ") + " }";
}

juce::String lines (const juce::StringArray& items, const juce::String& indent)
{
    if (items.isEmpty())
        return "[]";

    // One item per line, indented four spaces past `indent`, with the closing bracket at `indent`.
    // With indent "    " and items a and b this gives "[\n        a,\n        b\n    ]".
    return "[\n" + indent + "    " + items.joinIntoString (",\n" + indent + "    ") + "\n" + indent + "]";
}

//==============================================================================
// Reading: each part on its own; what cannot be used is named and left out.

std::optional<double> asNumber (const juce::var& value)
{
    // Only numeric vars count, so a string "5" or a boolean is refused rather than converted.
    if (! (value.isDouble() || value.isInt() || value.isInt64()))
        return {};

    const auto number = (double) value;
    // NaN and infinities are refused, so no later comparison or rounding sees them.
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

std::optional<double> numberWithin (const juce::var& value, double low, double high)
{
    const auto number = asNumber (value);
    return number && *number >= low && *number <= high ? number : std::nullopt;
}

std::optional<int> wholeNumberWithin (const juce::var& value, int low, int high)
{
    const auto number = numberWithin (value, low, high);
    // The range is checked before the cast, so the cast stays within int. For example, 3.0 gives 3
    // and 2.5 gives none.
    return number && *number == std::floor (*number) ? std::optional<int> ((int) *number) : std::nullopt;
}

std::optional<bool> asFlag (const juce::var& value)
{
    // Only a JSON boolean counts: 1 or "true" is refused.
    return value.isBool() ? std::optional<bool> ((bool) value) : std::nullopt;
}

// A time in seconds as it is written (to the microsecond), so that what is read is what the next
// store keeps: two times that differ by less than the writing resolves would otherwise make a
// span that the next reading finds empty.
std::optional<double> secondsAsWritten (const juce::var& value)
{
    // Negative times are refused; the upper bound only excludes non-finite values, which asNumber
    // has already refused.
    const auto number = numberWithin (value, 0.0, std::numeric_limits<double>::max());

    if (! number)
        return {};

    // Beyond 1e12 s (30,000 years) the microseconds are below a double's resolution anyway.
    constexpr double perSecond = 1e6, roundedBelow = 1e12;
    // For example, 1.2345674 s becomes 1234567.4 µs, rounds to 1234567 and is read as 1.234567 s.
    return *number < roundedBelow ? std::round (*number * perSecond) / perSecond : *number;
}

std::optional<TimeSpan> asSpan (const juce::var& value, const char* startKey, const char* endKey)
{
    const auto start = secondsAsWritten (value[startKey]);
    const auto end = secondsAsWritten (value[endKey]);

    // The end is compared after rounding: a start of 1.0000001 and an end of 1.0000004 both become
    // 1.0, so the span is refused.
    if (! start || ! end || *end <= *start)
        return {};

    return TimeSpan { *start, *end };
}

// C0 and C1 controls and DEL: escapes and line breaks that would reach a terminal or a one-line
// notice raw.
bool holdsControlCharacters (const juce::String& text)
{
    // Walks code points, not bytes. This catches C0 controls below 0x20 and DEL with C1 (0x7f ...
    // 0x9f), while leaving other non-ASCII characters alone.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || (c >= 0x7f && c < 0xa0))
            return true;

    return false;
}

// A name from the text, trimmed and at most Session::longestName characters; empty when there
// is none or it is unusable (which is named as `phrase`).
juce::String nameIn (const juce::var& object, const juce::String& phrase, juce::StringArray& leftOut)
{
    // A missing name is not an error: the empty result lets the list reader give a default name.
    if (! object.hasProperty ("name"))
        return {};

    const auto& value = object["name"];

    if (! value.isString() || holdsControlCharacters (value.toString()))
    {
        // A name that is not a string is named plainly; a string with control characters is named
        // with the reason.
        leftOut.add (phrase + (value.isString() ? " (it holds control characters)" : ""));
        return {};
    }

    auto name = value.toString().trim();

    // An over-long name is still used, cut to longestName, but the cut is reported in leftOut.
    if (name.length() > Session::longestName)
    {
        leftOut.add (phrase + " past " + juce::String (Session::longestName) + " characters");
        name = name.substring (0, Session::longestName).trimEnd();
    }

    return name;
}

// The object under `key`; null when there is none, or when the value is not an object (then named
// in `leftOut` as `phrase`).
const juce::var* objectAt (const juce::var& root, const char* key, const juce::String& phrase, juce::StringArray& leftOut)
{
    // An absent key is silent; only a key that is present with the wrong type is reported.
    if (! root.hasProperty (key))
        return nullptr;

    const auto& object = root[key];

    if (! object.isObject())
    {
        leftOut.add (phrase);
        return nullptr;
    }

    return &object;
}

// Takes one member of an object when present: into `target` when usable, else names it.
class Fields
{
public:
    // Keeps references, so a Fields must not outlive the object it reads or the list it reports
    // to.
    Fields (const juce::var& objectToRead, juce::StringArray& leftOutList)
        : object (objectToRead),
          leftOut (leftOutList)
    {
    }

    template <typename Value, typename Target>
    void take (const char* key, const juce::String& phrase,
               const std::function<std::optional<Value> (const juce::var&)>& parse, Target& target)
    {
        // A missing key leaves the target as it was, without a note; only a present but unusable
        // value is named.
        if (! object.hasProperty (key))
            return;

        // The target keeps its previous value when parsing fails. Assigning *value also works when
        // the target is an optional, as with the play range.
        if (const auto value = parse (object[key]))
            target = *value;
        else
            leftOut.add (phrase);
    }

    void number (const char* key, const juce::String& phrase, double low, double high, double& target)
    {
        // The bounds are captured by value, since the std::function is called within take.
        take<double> (
            key, phrase, [=] (const juce::var& v) { return numberWithin (v, low, high); }, target);
    }

    void wholeNumber (const char* key, const juce::String& phrase, int low, int high, int& target)
    {
        take<int> (
            key, phrase, [=] (const juce::var& v) { return wholeNumberWithin (v, low, high); }, target);
    }

    void boolean (const char* key, const juce::String& phrase, bool& target)
    {
        take<bool> (key, phrase, asFlag, target);
    }

private:
    const juce::var& object;
    juce::StringArray& leftOut;
};

void readSound (const juce::var& root, SoundSettings& sound, juce::StringArray& leftOut)
{
    Fields fields (root, leftOut);
    // The speed is checked against SpeedReach::contains rather than a fixed low and high.
    fields.take<double> (
        "speed", "the speed",
        [] (const juce::var& v)
        {
        const auto percent = asNumber (v);
        return percent && SpeedReach::contains (*percent) ? percent : std::nullopt;
        },
        sound.speedPercent);

    // A configuration object that is missing is skipped silently; one of the wrong type is named
    // as "configuration A" or "configuration B".
    for (int c = 0; c < 2; ++c)
    {
        const auto* configuration = objectAt (root, configurationNames[c],
                                              juce::String ("configuration ") + configurationNames[c], leftOut);

        if (configuration == nullptr)
            continue;

        Fields shifts (*configuration, leftOut);
        const auto name = juce::String (configurationNames[c]);
        shifts.number ("pitch", "the pitch of " + name, VelmarLimits::lowestSemitones, VelmarLimits::highestSemitones,
                       sound.pitch[(size_t) c]);
        shifts.number ("formant", "the formant of " + name, VelmarLimits::lowestSemitones,
                       VelmarLimits::highestSemitones, sound.formant[(size_t) c]);
        // A recording's tuning lies within half a semitone of A = 440 Hz, so does what cancels it.
        shifts.number ("cents", "the fine tuning of " + name, -50.0, 50.0, sound.fineCents[(size_t) c]);
        // The part keys of this configuration are read by PartSessionKeys into the same leftOut.
        PartSessionKeys::read (*configuration, name, sound.part[(size_t) c], leftOut);
    }

    fields.take<int> (
        "selected", "the selected configuration",
        [] (const juce::var& v) -> std::optional<int>
        {
        // Only the strings "A" and "B" are accepted; an index such as 1 is refused.
        for (int c = 0; c < 2; ++c)
            if (v.isString() && v.toString() == configurationNames[c])
                return c;

        return {};
        },
        sound.selectedConfiguration);

    fields.number ("mix", "the mix", 0.0, 1.0, sound.mix);
    fields.boolean ("naturalise", "naturalise", sound.naturalise);
    fields.boolean ("loop", "loop", sound.loop);
    // The range is an optional: a usable span sets it, and a bad one leaves it as it was (none by
    // default).
    fields.take<TimeSpan> (
        "range", "the play range", [] (const juce::var& v) { return asSpan (v, "start", "end"); }, sound.range);
}

void readTrainer (const juce::var& root, TrainerSettings& trainer, juce::StringArray& leftOut)
{
    const auto* object = objectAt (root, "trainer", "the trainer", leftOut);

    if (object == nullptr)
        return;

    using T = TrainerSettings;
    Fields fields (*object, leftOut);
    fields.number ("start", "the trainer's start speed", T::slowestPercent, T::fastestPercent, trainer.startPercent);
    fields.number ("target", "the trainer's target speed", T::slowestPercent, T::fastestPercent, trainer.targetPercent);
    fields.number ("step", "the trainer's step", T::smallestStep, T::largestStep, trainer.stepPercent);
    // At least one pass per step; the count-in, below, may be 0 clicks.
    fields.wholeNumber ("passesPerStep", "the trainer's passes per step", 1, T::mostPassesPerStep, trainer.passesPerStep);
    fields.number ("gap", "the trainer's gap", 0.0, T::longestGapSeconds, trainer.gapSeconds);
    fields.wholeNumber ("countIn", "the count-in", 0, T::mostCountInClicks, trainer.countInClicks);
    fields.number ("bpm", "the count-in tempo", T::slowestBpm, T::fastestBpm, trainer.countInBpm);
    fields.boolean ("countInEveryPass", "the count-in before each repeat", trainer.countInBeforeEachRepeat);
    fields.boolean ("clickTrack", "the click track", trainer.clickTrack);
}

// Loops and markers are lists; an item that cannot be used is left out alone, named by its
// place in the list. An item without a name gets the next default one, one whose name is taken
// is renamed, and items beyond what a session holds are counted and left out.
template <typename Item, typename Place>
void readNamedList (const juce::var& root, const char* key, const juce::String& itemWord, size_t most,
                    const std::function<std::optional<Place> (const juce::var&)>& placeOf,
                    const std::function<const Item*(const juce::String& name, const Place& place)>& add,
                    SessionFile::Reading& reading)
{
    if (! root.hasProperty (key))
        return;

    // getArray gives null for anything that is not an array, and then the whole list is named as
    // left out.
    const auto* items = root[key].getArray();

    if (items == nullptr)
    {
        reading.leftOut.add ("the " + juce::String (key));
        return;
    }

    int beyond = 0;

    for (int i = 0; i < items->size(); ++i)
    {
        const auto& item = items->getReference (i);
        // Items are named by their 1-based place: the third element is "loop 3".
        const auto phrase = itemWord + " " + juce::String (i + 1);
        const auto place = placeOf (item);

        if (! place)
        {
            reading.leftOut.add (phrase);
            continue;
        }

        // The name is read only once the place is usable, so an item with a bad time reports one
        // entry, not two.
        const auto name = nameIn (item, "the name of " + phrase, reading.leftOut);

        // add gives null once the session is full; these items are counted, not named one by one.
        // A renaming is reported only for a given name, never for a default one.
        if (const auto* added = add (name, *place); added == nullptr)
            ++beyond;
        else if (name.isNotEmpty() && added->name != name)
            reading.renamed.add (phrase + " to \"" + added->name + "\"");
    }

    // For example, 1,003 usable loops give "3 loops beyond the 1000 a session holds".
    if (beyond > 0)
        reading.leftOut.add (juce::String (beyond) + " " + itemWord + (beyond == 1 ? "" : "s") + " beyond the "
                             + juce::String ((int) most) + " a session holds");
}

void readLoops (const juce::var& root, Session& session, SessionFile::Reading& reading)
{
    readNamedList<SessionLoop, TimeSpan> (
        root, "loops", "loop", Session::mostLoops, [] (const juce::var& item) { return asSpan (item, "start", "end"); },
        [&] (const juce::String& name, const TimeSpan& span) { return session.addLoop (span, name); }, reading);
}

void readMarkers (const juce::var& root, Session& session, SessionFile::Reading& reading)
{
    readNamedList<SessionMarker, double> (
        root, "markers", "marker", Session::mostMarkers,
        [] (const juce::var& item) { return secondsAsWritten (item["at"]); },
        [&] (const juce::String& name, const double& position) { return session.addMarker (position, name); }, reading);
}

void readSource (const juce::var& root, SessionSource& source, juce::StringArray& leftOut)
{
    // The source name and fingerprint stay empty when this object is absent.
    const auto* object = objectAt (root, "file", "the file it was made for", leftOut);

    if (object == nullptr)
        return;

    const auto& file = *object;
    source.fileName = nameIn (file, "the name of the file it was made for", leftOut);

    if (file.hasProperty ("fingerprint"))
    {
        // The fingerprint is kept only as a string without control characters, since it may be
        // shown in a notice.
        if (file["fingerprint"].isString() && ! holdsControlCharacters (file["fingerprint"].toString()))
            source.fingerprint = file["fingerprint"].toString();
        else
            leftOut.add ("the fingerprint of the file it was made for");
    }
}
} // namespace

namespace SessionFile
{
juce::String toText (const Session& session)
{
    const auto& sound = session.sound;
    juce::StringArray members;

    // The kind member goes first; fromText refuses text without it.
    members.add (quoted (kindKey) + ": " + quoted (kindValue));
    members.add (quoted ("version") + ": " + juce::String (formatVersion));
    members.add (quoted ("file") + ": "
                 + inlineObject ({ { "name", quoted (session.source.fileName) },
                                   { "fingerprint", quoted (session.source.fingerprint) } }));
    members.add (quoted ("speed") + ": " + number (sound.speedPercent, valueDecimals));

    // The part keys follow pitch, formant and cents in the same one-line object, and only the ones
    // that change the sound are written.
    for (size_t c = 0; c < 2; ++c)
        members.add (quoted (configurationNames[c]) + ": "
                     + inlineObject ({ { "pitch", number (sound.pitch[c], valueDecimals) },
                                       { "formant", number (sound.formant[c], valueDecimals) },
                                       { "cents", number (sound.fineCents[c], valueDecimals) } },
                                     PartSessionKeys::members (sound.part[c])));

    // Any value other than 1 is written as "A", so the text always holds one of the two names
    // fromText accepts.
    members.add (quoted ("selected") + ": " + quoted (configurationNames[sound.selectedConfiguration == 1 ? 1 : 0]));
    members.add (quoted ("mix") + ": " + number (sound.mix, valueDecimals));
    members.add (quoted ("naturalise") + ": " + flag (sound.naturalise));
    members.add (quoted ("loop") + ": " + flag (sound.loop));

    // The range is written only when one is set; reading text without it leaves none.
    if (sound.range)
        members.add (quoted ("range") + ": "
                     + inlineObject ({ { "start", number (sound.range->start, secondsDecimals) },
                                       { "end", number (sound.range->end, secondsDecimals) } }));

    juce::StringArray loops, markers;

    for (auto& loop : session.loops)
        loops.add (inlineObject ({ { "name", quoted (loop.name) },
                                   { "start", number (loop.span.start, secondsDecimals) },
                                   { "end", number (loop.span.end, secondsDecimals) } }));

    for (auto& marker : session.markers)
        markers.add (
            inlineObject ({ { "name", quoted (marker.name) }, { "at", number (marker.position, secondsDecimals) } }));

    // The lists are indented to match the members, which sit four spaces in.
    members.add (quoted ("loops") + ": " + lines (loops, "    "));
    members.add (quoted ("markers") + ": " + lines (markers, "    "));

    const auto& trainer = session.trainer;
    juce::StringArray trainerMembers {
        quoted ("start") + ": " + number (trainer.startPercent, valueDecimals),
        quoted ("target") + ": " + number (trainer.targetPercent, valueDecimals),
        quoted ("step") + ": " + number (trainer.stepPercent, valueDecimals),
        quoted ("passesPerStep") + ": " + juce::String (trainer.passesPerStep),
        quoted ("gap") + ": " + number (trainer.gapSeconds, valueDecimals),
        quoted ("countIn") + ": " + juce::String (trainer.countInClicks),
        quoted ("bpm") + ": " + number (trainer.countInBpm, valueDecimals),
        quoted ("countInEveryPass") + ": " + flag (trainer.countInBeforeEachRepeat),
        quoted ("clickTrack") + ": " + flag (trainer.clickTrack),
    };
    // The trainer is written as a block, with its members eight spaces in.
    members.add (quoted ("trainer") + ": {\n        " + trainerMembers.joinIntoString (",\n        ") + "\n    }");

    if (session.analysis)
        members.add (quoted ("analysis") + ": " + session.analysis->toJson());

    // Ends with a newline after the closing brace.
    return "{\n    " + members.joinIntoString (",\n    ") + "\n}\n";
}

Reading fromText (const juce::String& text)
{
    Reading reading;
    juce::var root;

    // A parse failure is called "damaged" only when the text starts with a brace; otherwise it was
    // not a session file at all.
    if (const auto parsed = JsonReader::parse (text, root); parsed.failed())
    {
        // A session's text begins with its brace; anything else was never one.
        reading.failure = text.trimStart().startsWithChar ('{') ? "it is damaged: " + parsed.getErrorMessage()
                                                                : juce::String ("it is not a session file");
        return reading;
    }

    // A valid JSON value that is not an object, or lacks the kind member, is refused the same way.
    if (! root.isObject() || root[kindKey].toString() != kindValue)
    {
        reading.failure = "it is not a session file";
        return reading;
    }

    // Starts from the defaults, and each reader changes only what it finds usable, so the readers
    // do not depend on one another's results.
    Session session;
    readSource (root, session.source, reading.leftOut);
    readSound (root, session.sound, reading.leftOut);
    readLoops (root, session, reading);
    readMarkers (root, session, reading);
    readTrainer (root, session.trainer, reading.leftOut);
    // Not named when left out: the analysis is only done again.
    session.analysis = StoredAnalysis::fromJson (root["analysis"]);

    reading.session = std::move (session);
    return reading;
}

Reading read (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        Reading missing;
        missing.failure = "the file is not there";
        return missing;
    }

    // Size is checked before anything is read. The figure in the message is whole MB by integer
    // division, so a 4.5 MB file reports "4 MB".
    if (const auto size = file.getSize(); size > largestFile)
    {
        Reading tooLarge;
        tooLarge.failure = "it is too large for a session (" + juce::String (size / (1024 * 1024)) + " MB)";
        return tooLarge;
    }

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        Reading unreadable;
        unreadable.failure = "the file cannot be read";
        return unreadable;
    }

    // The whole file is read into one string, which the size check above keeps small.
    return fromText (stream.readEntireStreamAsString());
}

juce::Result write (const juce::File& file, const Session& session)
{
    const auto folder = file.getParentDirectory();

    // A file standing where the folder should be is reported rather than created over.
    if (folder.existsAsFile())
        return juce::Result::fail (folder.getFullPathName() + " is a file, not a folder");

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("cannot create the folder " + folder.getFullPathName() + ": "
                                       + created.getErrorMessage());

    // The text goes into the replacement's stream; the target file is replaced only by commit.
    FileReplacement replacement (file);
    auto opened = juce::Result::ok();
    auto stream = replacement.createStream (opened);

    if (stream == nullptr)
        return juce::Result::fail (file.getFullPathName() + ": " + opened.getErrorMessage());

    const auto text = toText (session);
    stream->write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The stream is closed before commit so that all of the text has been handed to the stream
    // first.
    stream->close();

    if (const auto replaced = replacement.commit(); replaced.failed())
        return juce::Result::fail (file.getFullPathName() + ": " + replaced.getErrorMessage());

    return juce::Result::ok();
}
} // namespace SessionFile
