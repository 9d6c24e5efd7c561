#include "Session.h"

#include <algorithm>
#include <cmath>

namespace
{
// The smallest n >= first for which no item is named prefix + n + suffix (n as juce::String
// writes it: "Loop 01" does not take 1). One pass over the names, without copying them: adding n
// items one by one costs n^2 short comparisons. (A set of the names built for each item made
// 2,000 named alike take half a second, a rescan for each number made 1,000 unnamed take 8.7 s.)
template <typename Item>
int firstFreeNumber (const std::vector<Item>& items, const juce::String& prefix, const juce::String& suffix, int first)
{
    std::vector<bool> taken (items.size() + 1, false); // first ... first + size: one is free
    const auto affixes = prefix.length() + suffix.length();

    for (const auto& item : items)
    {
        const auto& name = item.name;

        if (name.length() <= affixes || ! name.startsWith (prefix) || ! name.endsWith (suffix))
            continue;

        const auto digits = name.substring (prefix.length(), name.length() - suffix.length());

        if (digits.length() > 9 || digits[0] == '0' || ! digits.containsOnly ("0123456789"))
            continue;

        if (const auto n = digits.getLargeIntValue() - first; n >= 0 && n < (juce::int64) taken.size())
            taken[(size_t) n] = true;
    }

    return first + (int) (std::find (taken.begin(), taken.end(), false) - taken.begin());
}

// "Loop 1", "Loop 2", ...: the first such name that none of the items carries.
template <typename Item>
juce::String firstFreeName (const std::vector<Item>& items, const juce::String& stem)
{
    return stem + " " + juce::String (firstFreeNumber (items, stem + " ", {}, 1));
}

// `name`, or "name (2)", "name (3)"... when an item has it already, the name cut so that the
// whole stays within Session::longestName characters.
template <typename Item>
juce::String unusedName (const std::vector<Item>& items, const juce::String& name)
{
    if (std::none_of (items.begin(), items.end(), [&] (const Item& item) { return item.name == name; }))
        return name;

    // Room for " (n)" with as many digits as the largest n that can be needed.
    const auto room = Session::longestName - 3 - juce::String ((int) items.size() + 2).length();
    const auto stem = name.length() > room ? name.substring (0, room).trimEnd() : name;
    return stem + " (" + juce::String (firstFreeNumber (items, stem + " (", ")", 2)) + ")";
}

template <typename Item>
void renameItem (std::vector<Item>& items, size_t index, const juce::String& typed)
{
    const auto name = typed.trim().substring (0, Session::longestName).trimEnd();

    if (index >= items.size() || name.isEmpty() || name == items[index].name)
        return;

    auto others = items;
    others.erase (others.begin() + (std::ptrdiff_t) index);
    items[index].name = unusedName (others, name);
}

template <typename Item, typename Place>
const Item* addNamed (std::vector<Item>& items, size_t most, const juce::String& stem, const juce::String& name,
                      Place place)
{
    if (items.size() >= most)
        return nullptr;

    items.push_back ({ name.isNotEmpty() ? unusedName (items, name) : firstFreeName (items, stem), place });
    return &items.back();
}

// A span kept inside [0, length]; an end just past the length is pulled back to it.
std::optional<TimeSpan> spanInside (TimeSpan span, double length)
{
    if (span.end > length && span.end <= length + Session::endTolerance)
        span.end = length;

    if (span.start < 0.0 || span.end > length || span.start >= span.end)
        return {};

    return span;
}
} // namespace

bool SoundSettings::operator== (const SoundSettings& other) const noexcept
{
    return speedPercent == other.speedPercent && pitch == other.pitch && formant == other.formant
           && fineCents == other.fineCents && part == other.part && selectedConfiguration == other.selectedConfiguration
           && mix == other.mix && naturalise == other.naturalise && loop == other.loop && range == other.range;
}

const SessionLoop* Session::addLoop (TimeSpan span, const juce::String& name)
{
    return addNamed (loops, mostLoops, "Loop", name, span);
}

const SessionMarker* Session::addMarker (double position, const juce::String& name)
{
    return addNamed (markers, mostMarkers, "Marker", name, position);
}

void Session::renameLoop (size_t index, const juce::String& name)
{
    renameItem (loops, index, name);
}

void Session::renameMarker (size_t index, const juce::String& name)
{
    renameItem (markers, index, name);
}

std::optional<size_t> Session::findLoop (TimeSpan span) const
{
    for (size_t i = 0; i < loops.size(); ++i)
        if (loops[i].span == span)
            return i;

    return {};
}

std::optional<size_t> Session::markerNear (double position, double tolerance) const
{
    std::optional<size_t> nearest;

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto distance = std::abs (markers[i].position - position);

        if (distance <= tolerance && (! nearest || distance < std::abs (markers[*nearest].position - position)))
            nearest = i;
    }

    return nearest;
}

Session::Dropped Session::keepInside (double length)
{
    Dropped dropped;
    std::vector<SessionLoop> keptLoops;

    for (auto& loop : loops)
    {
        if (const auto span = spanInside (loop.span, length))
            keptLoops.push_back ({ loop.name, *span });
        else
            ++dropped.loops;
    }

    loops = std::move (keptLoops);

    const auto outside = [length] (const SessionMarker& m) { return m.position < 0.0 || m.position > length; };
    dropped.markers = (int) std::count_if (markers.begin(), markers.end(), outside);
    markers.erase (std::remove_if (markers.begin(), markers.end(), outside), markers.end());

    if (sound.range)
    {
        sound.range = spanInside (*sound.range, length);
        dropped.range = ! sound.range.has_value();
    }

    return dropped;
}

bool Session::operator== (const Session& other) const noexcept
{
    return source.fileName == other.source.fileName && source.fingerprint == other.source.fingerprint
           && sound == other.sound && loops == other.loops && markers == other.markers && trainer == other.trainer
           && analysis == other.analysis;
}
