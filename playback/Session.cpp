/*
 * Keeps a session's loops and markers and compares sessions. Adding gives an unnamed item the
 * first free default name, lookups find a loop by exact span or the nearest marker within a
 * tolerance, and keepInside trims loops, markers and the play range to a wave's length while
 * counting what it drops.
 */
#include "Session.h"

#include <algorithm>
#include <cmath>

namespace
{
// "Loop 1", "Loop 2", ...: the first such name that none of the items carries.
template <typename Item>
juce::String firstFreeName (const std::vector<Item>& items, const juce::String& stem)
{
    // Counts up from 1 until a name is unused, so with Loop 1 and Loop 3 present the next is Loop
    // 2; it ends because the list is finite.
    for (int n = 1;; ++n)
    {
        const auto name = stem + " " + juce::String (n);

        if (std::none_of (items.begin(), items.end(), [&] (const Item& item) { return item.name == name; }))
            return name;
    }
}

// A span kept inside [0, length]; an end just past the length is pulled back to it.
std::optional<TimeSpan> spanInside (TimeSpan span, double length)
{
    // With length 120.0, an end up to 120.0 + endTolerance becomes 120.0, while a larger end, a
    // negative start or an empty or reversed span is rejected.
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
           && selectedConfiguration == other.selectedConfiguration && mix == other.mix && naturalise == other.naturalise
           && loop == other.loop && range == other.range;
}

const SessionLoop& Session::addLoop (TimeSpan span, const juce::String& name)
{
    // push_back may reallocate, so the returned reference holds only until the next add.
    loops.push_back ({ name.isNotEmpty() ? name : firstFreeName (loops, "Loop"), span });
    return loops.back();
}

const SessionMarker& Session::addMarker (double position, const juce::String& name)
{
    markers.push_back ({ name.isNotEmpty() ? name : firstFreeName (markers, "Marker"), position });
    return markers.back();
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

        // The strict comparison keeps the earlier marker when two are equally near.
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
    // Counted with the same predicate before erasing, so the count matches what is removed;
    // markers exactly at 0 or at the length stay.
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
           && sound == other.sound && loops == other.loops && markers == other.markers && trainer == other.trainer;
}
