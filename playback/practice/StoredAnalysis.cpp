/*
 * Turns what the analysis found, and a grid set by hand, into the session's "analysis" JSON and
 * back. of and fromJson both round times to the microsecond and the other values to the
 * ten-thousandth, so both ways keep values to the same steps before operator== compares them.
 * Reading checks every part for its type, range and order, and the analyser's version, and gives
 * nothing at the first part that fails. fits then checks the times against the length of the file.
 */
#include "StoredAnalysis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double perSecond = 1e6;   // times to the microsecond, as the session keeps them
constexpr double perValue = 1e4;    // tempo, confidences and cents to the ten-thousandth
constexpr double longestFile = 1e7; // seconds: far past any file a wave can hold
constexpr int mostBeatsPerBar = 16;

double rounded (double value, double steps)
{
    // For example 1.2345678 at the microsecond: 1234567.8 rounds to 1234568, giving 1.234568.
    return std::round (value * steps) / steps;
}

std::vector<double> roundedTimes (const std::vector<double>& times)
{
    std::vector<double> result;
    result.reserve (times.size());

    for (const auto t : times)
        result.push_back (rounded (t, perSecond));

    return result;
}

std::optional<double> numberWithin (const juce::var& value, double low, double high)
{
    if (! (value.isDouble() || value.isInt() || value.isInt64()))
        return {};

    const auto number = (double) value;
    // NaN and infinities fail isfinite and are refused like numbers out of range; strings and
    // booleans are refused before any conversion.
    return std::isfinite (number) && number >= low && number <= high ? std::optional<double> (number) : std::nullopt;
}

// Times that rise strictly, each within the file: absent otherwise.
std::optional<std::vector<double>> risingTimes (const juce::var& value)
{
    const auto* list = value.getArray();

    // The count is checked before any item, so an overlong list is refused without being read.
    if (list == nullptr || (size_t) list->size() > StoredAnalysis::mostBeats)
        return {};

    std::vector<double> times;

    for (const auto& item : *list)
    {
        const auto t = numberWithin (item, 0.0, longestFile);

        // Compared after rounding: 1.0000004 after 1.0 rounds to 1.0 and is refused as not rising.
        if (! t || (! times.empty() && rounded (*t, perSecond) <= times.back()))
            return {};

        times.push_back (rounded (*t, perSecond));
    }

    return times;
}

// Whether each of `some` is one of `all` (rising), within the millisecond the grid matches them by.
bool isSubset (const std::vector<double>& some, const std::vector<double>& all)
{
    constexpr double reach = 0.001;
    return std::all_of (some.begin(), some.end(),
                        [&all] (double t)
                        {
        // For a downbeat at 2.0005 among beats 2.0 and 2.5, the first beat not below 1.9995 is
        // 2.0, within 2.0015, so it matches; one at 2.002 finds 2.5 and fails.
        const auto next = std::lower_bound (all.begin(), all.end(), t - reach);
        return next != all.end() && *next <= t + reach;
    });
}

juce::var timeList (const std::vector<double>& times)
{
    juce::Array<juce::var> list;

    for (const auto t : times)
        list.add (t);

    return list;
}

// A grid's beats, downbeats among them and meter, read from `object`; absent unless whole.
std::optional<StoredAnalysis::Grid> gridIn (const juce::var& object)
{
    const auto beats = risingTimes (object["beats"]);
    const auto downbeats = risingTimes (object["downbeats"]);
    const auto meter = numberWithin (object["meter"], 1, mostBeatsPerBar);

    // Fewer than two beats is no grid, and a meter of 3.5 lies within 1 to 16 but is not whole, so
    // it is refused.
    if (! beats || beats->size() < 2 || ! downbeats || ! isSubset (*downbeats, *beats) || ! meter
        || *meter != std::floor (*meter))
        return {};

    return StoredAnalysis::Grid { *beats, *downbeats, (int) *meter };
}

void setGrid (juce::DynamicObject& object, const std::vector<double>& beats, const std::vector<double>& downbeats,
              int meter)
{
    object.setProperty ("beats", timeList (beats));
    object.setProperty ("downbeats", timeList (downbeats));
    object.setProperty ("meter", meter);
}
} // namespace

std::optional<StoredAnalysis> StoredAnalysis::of (const MusicAnalysis& analysis, std::optional<Grid> handMade)
{
    // Too many beats gives nothing at all rather than a shortened list.
    if (analysis.beats.size() > mostBeats || (handMade && handMade->beats.size() > mostBeats))
        return {};

    StoredAnalysis stored;
    auto& found = stored.found;
    // Everything is copied first, so members not rounded below are kept as found.
    found = analysis;
    found.beats = roundedTimes (analysis.beats);
    found.downbeats = roundedTimes (analysis.downbeats);
    found.beatConfidence = rounded (analysis.beatConfidence, perValue);
    found.keyConfidence = rounded (analysis.keyConfidence, perValue);

    if (found.bpm)
        found.bpm = rounded (*found.bpm, perValue);

    if (found.tuningCents)
        found.tuningCents = rounded (*found.tuningCents, perValue);

    if (handMade)
        stored.handMade = Grid { roundedTimes (handMade->beats), roundedTimes (handMade->downbeats), handMade->meter };

    return stored;
}

bool StoredAnalysis::fits (double seconds) const
{
    // As the session's loops may end a fraction of a sample past a file played at another rate.
    constexpr double tolerance = 0.001;
    // An empty list fits any length; otherwise only the last time is checked, as the lists rise.
    // Downbeats are not looked at.
    const auto within = [seconds] (const std::vector<double>& times)
    { return times.empty() || times.back() <= seconds + tolerance; };
    return within (found.beats) && (! handMade || within (handMade->beats));
}

juce::String StoredAnalysis::toJson() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("version", analyserVersion);

    if (found.bpm)
    {
        object->setProperty ("bpm", *found.bpm);
        // The grid is written only with a tempo, as fromJson reads it only when "bpm" is present;
        // an analysis without a meter is written with 4.
        setGrid (*object, found.beats, found.downbeats, found.meter.value_or (4));
    }

    object->setProperty ("beatConfidence", found.beatConfidence);

    if (found.key)
    {
        auto key = std::make_unique<juce::DynamicObject>();
        key->setProperty ("tonic", found.key->tonic);
        key->setProperty ("minor", found.key->minor);
        object->setProperty ("key", key.release());
    }

    object->setProperty ("keyConfidence", found.keyConfidence);

    if (found.tuningCents)
        object->setProperty ("tuning", *found.tuningCents);

    if (handMade)
    {
        auto grid = std::make_unique<juce::DynamicObject>();
        setGrid (*grid, handMade->beats, handMade->downbeats, handMade->meter);
        object->setProperty ("handMade", grid.release());
    }

    // `true` writes the object on one line.
    return juce::JSON::toString (juce::var (object.release()), true);
}

std::optional<StoredAnalysis> StoredAnalysis::fromJson (const juce::var& value)
{
    // With low and high both the version, numberWithin gives nothing for any other number, and
    // nothing never equals the version, so a missing or other version is refused.
    if (! value.isObject()
        || numberWithin (value["version"], analyserVersion, analyserVersion) != (double) analyserVersion)
        return {};

    MusicAnalysis found;

    // A missing "bpm" means no grid was found; a present one requires a whole grid beside it.
    if (value.hasProperty ("bpm"))
    {
        const auto bpm = numberWithin (value["bpm"], 1.0, 1000.0);
        const auto grid = gridIn (value);

        if (! bpm || ! grid)
            return {};

        found.bpm = rounded (*bpm, perValue);
        found.beats = grid->beats;
        found.downbeats = grid->downbeats;
        found.meter = grid->meter;
    }

    // Unlike the tempo, key and tuning, both confidences must be present.
    const auto beatConfidence = numberWithin (value["beatConfidence"], 0.0, 1.0);
    const auto keyConfidence = numberWithin (value["keyConfidence"], 0.0, 1.0);

    if (! beatConfidence || ! keyConfidence)
        return {};

    found.beatConfidence = rounded (*beatConfidence, perValue);
    found.keyConfidence = rounded (*keyConfidence, perValue);

    if (value.hasProperty ("key"))
    {
        const auto& key = value["key"];
        const auto tonic = numberWithin (key["tonic"], 0, 11);

        // A tonic of 2.5 lies within 0 to 11 but is not whole and is refused, as is a "minor" that
        // is not a boolean.
        if (! tonic || *tonic != std::floor (*tonic) || ! key["minor"].isBool())
            return {};

        found.key = MusicKey { (int) *tonic, (bool) key["minor"] };
    }

    if (value.hasProperty ("tuning"))
    {
        const auto cents = numberWithin (value["tuning"], -50.0, 50.0);

        if (! cents)
            return {};

        found.tuningCents = rounded (*cents, perValue);
    }

    StoredAnalysis stored;
    stored.found = std::move (found);

    if (value.hasProperty ("handMade"))
    {
        stored.handMade = gridIn (value["handMade"]);

        // A damaged hand-made grid drops the whole stored analysis, not just the grid.
        if (! stored.handMade)
            return {};
    }

    return stored;
}

bool StoredAnalysis::operator== (const StoredAnalysis& other) const
{
    const auto& a = found;
    const auto& b = other.found;
    // Only these members of `found` are compared; any other member of MusicAnalysis does not
    // count.
    return a.bpm == b.bpm && a.beatConfidence == b.beatConfidence && a.beats == b.beats && a.downbeats == b.downbeats
           && a.meter == b.meter && a.key == b.key && a.keyConfidence == b.keyConfidence
           && a.tuningCents == b.tuningCents && handMade == other.handMade;
}
