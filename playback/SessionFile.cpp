/*
 * Turns a session into a fixed JSON text and reads such text back. Writing builds each member as
 * text with number, quoted, inlineObject and lines, and write puts the text in a temporary file
 * that then replaces the target. Reading parses the JSON, rejects text that is not a session, then
 * reads the sound, loops, markers and trainer each on its own. A present value of the wrong type,
 * not finite or out of range is named in leftOut and the target keeps its value, so one bad field
 * does not lose the rest.
 */
#include "SessionFile.h"

#include "SpeedScale.h"
#include "Velmar.h"

#include <cmath>
#include <functional>

namespace
{
// A parsed root is accepted only when the member named by kindKey holds kindValue.
constexpr const char* kindKey = "velmar";
constexpr const char* kindValue = "session";
constexpr int formatVersion = 1;

// Seconds are kept to the microsecond, under a sample at every rate the engine runs at, so a
// position read back lands on the sample it was taken from.
constexpr int secondsDecimals = 6;
// Speeds, semitones, the mix and the trainer's values: far finer than any control moves.
constexpr int valueDecimals = 4;

// Indexes 0 and 1 of the sound's pitch and formant arrays; the same names serve as JSON keys and
// as the selected value.
const char* const configurationNames[] = { "A", "B" };

//==============================================================================
// Writing: a fixed layout, indented, one value per line, in the order the README lists them.

juce::String number (double value, int decimals)
{
    // juce::String with decimals gives a fixed count of digits; trailing zeros and a bare point
    // are stripped only when there is a point, so 1.500000 becomes 1.5, 2.000000 becomes 2 and 100
    // stays 100.
    auto text = juce::String (value, decimals);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative value such as -0.0000001 rounds to -0.000000, which trims to -0 and is
    // written as 0.
    return text == "-0" ? juce::String ("0") : text;
}

// JSON string syntax; characters beyond ASCII stay as they are (UTF-8), so names read naturally.
juce::String quoted (const juce::String& text)
{
    juce::String result ("\"");

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '"' || c == '\\')
            result << '\\' << juce::String::charToString (c);
        else if (c < 0x20)
            result << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            result << juce::String::charToString (c);
    }

    return result + "\"";
}

juce::String flag (bool value)
{
    return value ? "true" : "false";
}

// { "a": 1, "b": 2 } on one line.
juce::String inlineObject (std::initializer_list<std::pair<const char*, juce::String>> members)
{
    juce::StringArray parts;

    for (auto& [key, value] : members)
        parts.add (quoted (key) + ": " + value);

    return "{ " + parts.joinIntoString (", ") + " }";
}

// An empty list is written as [] on one line; otherwise each item goes on its own line four spaces
// deeper than indent, with the closing bracket at indent.
juce::String lines (const juce::StringArray& items, const juce::String& indent)
{
    if (items.isEmpty())
        return "[]";

    return "[\n" + indent + "    " + items.joinIntoString (",\n" + indent + "    ") + "\n" + indent + "]";
}

//==============================================================================
// Reading: each part on its own; what cannot be used is named and left out.

std::optional<double> asNumber (const juce::var& value)
{
    // Only numeric var types count: a string holding digits is rejected, as are infinities and
    // NaN.
    if (! (value.isDouble() || value.isInt() || value.isInt64()))
        return {};

    const auto number = (double) value;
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
    // The range is checked on the double before the cast; 3.0 gives 3 while 3.5 is rejected.
    return number && *number == std::floor (*number) ? std::optional<int> ((int) *number) : std::nullopt;
}

std::optional<bool> asFlag (const juce::var& value)
{
    // No conversion from numbers or strings: only a JSON true or false is taken.
    return value.isBool() ? std::optional<bool> ((bool) value) : std::nullopt;
}

std::optional<TimeSpan> asSpan (const juce::var& value, const char* startKey, const char* endKey)
{
    // The start must not be negative; the end needs only to be finite and above the start, and the
    // wave's length is applied later by Session::keepInside.
    const auto start = numberWithin (value[startKey], 0.0, std::numeric_limits<double>::max());
    const auto end = asNumber (value[endKey]);

    if (! start || ! end || *end <= *start)
        return {};

    return TimeSpan { *start, *end };
}

juce::String nameOf (const juce::var& item)
{
    // A name that is missing, not a string or only spaces becomes empty, which makes addLoop or
    // addMarker give it a default name.
    return item["name"].isString() ? item["name"].toString().trim() : juce::String();
}

// Takes one member of an object when present: into `target` when usable, else names it.
class Fields
{
public:
    Fields (const juce::var& objectToRead, juce::StringArray& leftOutList)
        : object (objectToRead),
          leftOut (leftOutList)
    {
    }

    // An absent key leaves the target as it was and names nothing; only a present but unusable
    // value is added to leftOut.
    template <typename Value, typename Target>
    void take (const char* key, const juce::String& phrase,
               const std::function<std::optional<Value> (const juce::var&)>& parse, Target& target)
    {
        if (! object.hasProperty (key))
            return;

        if (const auto value = parse (object[key]))
            target = *value;
        else
            leftOut.add (phrase);
    }

    void number (const char* key, const juce::String& phrase, double low, double high, double& target)
    {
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
    // The speed's accepted range is whatever SpeedReach::contains allows, not fixed bounds.
    fields.take<double> (
        "speed", "the speed",
        [] (const juce::var& v)
        {
        const auto percent = asNumber (v);
        return percent && SpeedReach::contains (*percent) ? percent : std::nullopt;
        },
        sound.speedPercent);

    for (int c = 0; c < 2; ++c)
    {
        const auto& configuration = root[configurationNames[c]];

        // An absent configuration leaves its values unchanged; one that is not an object is named
        // as a whole, and an object has its pitch and formant checked separately.
        if (! root.hasProperty (configurationNames[c]))
            continue;

        if (! configuration.isObject())
        {
            leftOut.add (juce::String ("configuration ") + configurationNames[c]);
            continue;
        }

        Fields shifts (configuration, leftOut);
        const auto name = juce::String (configurationNames[c]);
        shifts.number ("pitch", "the pitch of " + name, VelmarLimits::lowestSemitones, VelmarLimits::highestSemitones,
                       sound.pitch[(size_t) c]);
        shifts.number ("formant", "the formant of " + name, VelmarLimits::lowestSemitones,
                       VelmarLimits::highestSemitones, sound.formant[(size_t) c]);
    }

    fields.take<int> (
        "selected", "the selected configuration",
        [] (const juce::var& v) -> std::optional<int>
        {
        // Only the exact strings of configurationNames match, so an index written as a number is
        // left out.
        for (int c = 0; c < 2; ++c)
            if (v.isString() && v.toString() == configurationNames[c])
                return c;

        return {};
        },
        sound.selectedConfiguration);

    fields.number ("mix", "the mix", 0.0, 1.0, sound.mix);
    fields.boolean ("naturalise", "naturalise", sound.naturalise);
    fields.boolean ("loop", "loop", sound.loop);
    // The range is read like a loop's span, so one whose end is not above its start is left out as
    // the play range.
    fields.take<TimeSpan> (
        "range", "the play range", [] (const juce::var& v) { return asSpan (v, "start", "end"); }, sound.range);
}

void readTrainer (const juce::var& root, TrainerSettings& trainer, juce::StringArray& leftOut)
{
    // Without a trainer member the settings stay as the caller made them, and nothing is reported.
    if (! root.hasProperty ("trainer"))
        return;

    const auto& object = root["trainer"];

    if (! object.isObject())
    {
        leftOut.add ("the trainer");
        return;
    }

    using T = TrainerSettings;
    Fields fields (object, leftOut);
    fields.number ("start", "the trainer's start speed", T::slowestPercent, T::fastestPercent, trainer.startPercent);
    fields.number ("target", "the trainer's target speed", T::slowestPercent, T::fastestPercent, trainer.targetPercent);
    fields.number ("step", "the trainer's step", T::smallestStep, T::largestStep, trainer.stepPercent);
    // Counts must be whole, so 2.5 passes per step is left out while 2.0 is taken as 2.
    fields.wholeNumber ("passesPerStep", "the trainer's passes per step", 1, T::mostPassesPerStep, trainer.passesPerStep);
    fields.number ("gap", "the trainer's gap", 0.0, T::longestGapSeconds, trainer.gapSeconds);
    fields.wholeNumber ("countIn", "the count-in", 0, T::mostCountInClicks, trainer.countInClicks);
    fields.number ("bpm", "the count-in tempo", T::slowestBpm, T::fastestBpm, trainer.countInBpm);
    fields.boolean ("countInEveryPass", "the count-in before each repeat", trainer.countInBeforeEachRepeat);
}

// Loops and markers are lists; an item that cannot be used is left out alone, named by its
// place in the list. An item without a name gets the next default one.
template <typename Place>
void readNamedList (const juce::var& root, const char* key, const juce::String& itemWord,
                    const std::function<std::optional<Place> (const juce::var&)>& placeOf,
                    const std::function<void (const juce::String& name, const Place& place)>& add,
                    juce::StringArray& leftOut)
{
    if (! root.hasProperty (key))
        return;

    // getArray gives null for anything that is not a JSON array, and then the whole list is named
    // once.
    const auto* items = root[key].getArray();

    if (items == nullptr)
    {
        leftOut.add ("the " + juce::String (key));
        return;
    }

    for (int i = 0; i < items->size(); ++i)
    {
        const auto& item = items->getReference (i);

        if (const auto place = placeOf (item))
            add (nameOf (item), *place);
        else
            leftOut.add (itemWord + " " + juce::String (i + 1));
    }
}

void readLoops (const juce::var& root, Session& session, juce::StringArray& leftOut)
{
    readNamedList<TimeSpan> (
        root, "loops", "loop", [] (const juce::var& item) { return asSpan (item, "start", "end"); },
        [&] (const juce::String& name, const TimeSpan& span) { session.addLoop (span, name); }, leftOut);
}

void readMarkers (const juce::var& root, Session& session, juce::StringArray& leftOut)
{
    readNamedList<double> (
        root, "markers", "marker",
        [] (const juce::var& item) { return numberWithin (item["at"], 0.0, std::numeric_limits<double>::max()); },
        [&] (const juce::String& name, const double& position) { session.addMarker (position, name); }, leftOut);
}
} // namespace

namespace SessionFile
{
juce::String toText (const Session& session)
{
    const auto& sound = session.sound;
    juce::StringArray members;

    // Every member except range is written on each call, so a saved file states each setting
    // explicitly.
    members.add (quoted (kindKey) + ": " + quoted (kindValue));
    members.add (quoted ("version") + ": " + juce::String (formatVersion));
    members.add (quoted ("file") + ": "
                 + inlineObject ({ { "name", quoted (session.source.fileName) },
                                   { "fingerprint", quoted (session.source.fingerprint) } }));
    members.add (quoted ("speed") + ": " + number (sound.speedPercent, valueDecimals));

    for (size_t c = 0; c < 2; ++c)
        members.add (quoted (configurationNames[c]) + ": "
                     + inlineObject ({ { "pitch", number (sound.pitch[c], valueDecimals) },
                                       { "formant", number (sound.formant[c], valueDecimals) } }));

    // Any value other than 1 is written as A, so the text names one of the two configurations.
    members.add (quoted ("selected") + ": " + quoted (configurationNames[sound.selectedConfiguration == 1 ? 1 : 0]));
    members.add (quoted ("mix") + ": " + number (sound.mix, valueDecimals));
    members.add (quoted ("naturalise") + ": " + flag (sound.naturalise));
    members.add (quoted ("loop") + ": " + flag (sound.loop));

    // Written only when set; on reading, an absent range member leaves sound.range untouched.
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

    // With indent four spaces, loop and marker items sit at eight spaces and each closing bracket
    // at four.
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
    };
    // The trainer object is laid out by hand at the same depth as the lists: members at eight
    // spaces, closing brace at four.
    members.add (quoted ("trainer") + ": {\n        " + trainerMembers.joinIntoString (",\n        ") + "\n    }");

    return "{\n    " + members.joinIntoString (",\n    ") + "\n}\n";
}

Reading fromText (const juce::String& text)
{
    Reading reading;
    juce::var root;

    // Which failure is reported depends on the first non-blank character, and the JSON parser's
    // message is passed on only for text that looks like a session.
    if (const auto parsed = juce::JSON::parse (text, root); parsed.failed())
    {
        // A session's text begins with its brace; anything else was never one.
        reading.failure = text.trimStart().startsWithChar ('{') ? "it is damaged: " + parsed.getErrorMessage()
                                                                : juce::String ("it is not a session file");
        return reading;
    }

    // Valid JSON that is not an object, or whose kindKey member is not kindValue, is rejected
    // whole and nothing of it is read.
    if (! root.isObject() || root[kindKey].toString() != kindValue)
    {
        reading.failure = "it is not a session file";
        return reading;
    }

    Session session;
    const auto& file = root["file"];
    // The file fields are kept as given, empty when missing or not strings; checkSession compares
    // the fingerprint and then replaces the source with the loaded one.
    session.source.fileName = file["name"].isString() ? file["name"].toString() : juce::String();
    session.source.fingerprint = file["fingerprint"].isString() ? file["fingerprint"].toString() : juce::String();

    // Each reader adds to the same leftOut list in this order, and none of them can fail the
    // reading as a whole.
    readSound (root, session.sound, reading.leftOut);
    readLoops (root, session, reading.leftOut);
    readMarkers (root, session, reading.leftOut);
    readTrainer (root, session.trainer, reading.leftOut);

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

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        Reading unreadable;
        unreadable.failure = "the file cannot be read";
        return unreadable;
    }

    return fromText (stream.readEntireStreamAsString());
}

juce::Result write (const juce::File& file, const Session& session)
{
    // A missing parent folder is created first, because the temporary file is made beside the
    // target.
    if (const auto folder = file.getParentDirectory(); ! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("cannot create the folder " + folder.getFullPathName() + ": "
                                       + created.getErrorMessage());

    // The text goes to a hidden temporary file beside the target, which replaces the target only
    // after a complete write, so a failed write leaves an earlier session file as it was; the
    // temporary is deleted when it goes out of scope.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the stream before the temporary is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());

        // With both flags false, writeText writes UTF-8 without a byte-order mark and uses \n as
        // the line ending.
        if (! stream.openedOk() || ! stream.writeText (toText (session), false, false, "\n"))
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        // Flushing first lets getStatus report an error from the last buffered write.
        stream.flush();

        if (stream.getStatus().failed())
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": "
                                       + stream.getStatus().getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + file.getFullPathName());

    return juce::Result::ok();
}
} // namespace SessionFile
