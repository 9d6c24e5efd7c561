/*
 * Builds, compares and converts one configuration's part and band-focus settings. The presets
 * start from the defaults and set only the fields they use. toEngine copies the part's fields into
 * the engine's VelmarPart. The parse and text functions turn the command-line and session words
 * into settings and back. changesSound and operator== both ignore width, amount and band while the
 * part is "all", and ignore the position unless the part is a position.
 */
#include "PartSettings.h"

#include "NumberText.h"

// The part acts as "sides", limited to the band voiceLow ... voiceHigh (120 to 9000 Hz). Position,
// width, amount and the focus keep their defaults.
PartSettings PartSettings::noVoice()
{
    PartSettings settings;
    settings.part = PartChoice::sides;
    settings.bandLow = voiceLow;
    settings.bandHigh = voiceHigh;
    return settings;
}

// Starts from noVoice so both presets share the same band; only the part differs.
PartSettings PartSettings::voiceOnly()
{
    PartSettings settings = noVoice();
    settings.part = PartChoice::centre;
    return settings;
}

PartSettings PartSettings::leftGuitar()
{
    // Where a guitar is usually panned in a mix: well to the left, not hard left.
    return atPosition (-0.6f);
}

PartSettings PartSettings::atPosition (float position)
{
    PartSettings settings;
    settings.part = PartChoice::position;
    settings.position = position;
    return settings;
}

// The focus (focusLow, focusHigh) is not copied; only the part's fields reach the engine here.
VelmarPart PartSettings::toEngine() const noexcept
{
    VelmarPart engine;
    engine.part = part;
    engine.position = position;
    engine.width = width;
    engine.amount = amount;
    engine.bandLowHz = bandLow;
    engine.bandHighHz = bandHigh;
    return engine;
}

bool PartSettings::changesSound() const noexcept
{
    // Width, amount and band count only through the part, so "all" with a narrowed band still
    // leaves the sound unchanged; only a focus raised above 0 or lowered below openHigh changes
    // it.
    return part != PartChoice::all || focusLow > 0.0f || focusHigh < openHigh;
}

bool PartSettings::operator== (const PartSettings& other) const noexcept
{
    // Settings that are not in use do not count: "all" with another width is still "all".
    const auto sameFocus = focusLow == other.focusLow && focusHigh == other.focusHigh;
    // Once either side is "all", only the part and the focus decide: "all" with width 0.5 equals
    // "all" with width 0.25, while "all" against "sides" differs by part.
    if (part == PartChoice::all || other.part == PartChoice::all)
        return part == other.part && sameFocus;

    // The position counts only for PartChoice::position, so two "sides" settings with different
    // stale positions are equal.
    return part == other.part && (part != PartChoice::position || position == other.position) && width == other.width
           && amount == other.amount && bandLow == other.bandLow && bandHigh == other.bandHigh && sameFocus;
}

std::optional<PartSettings> PartSettings::parsePart (const juce::String& text)
{
    PartSettings settings;
    // Trimmed and lowercased, so " Centre " is read; "center" is accepted too, but partText always
    // writes "centre".
    const auto word = text.trim().toLowerCase();

    if (word == "all")
        return settings;

    if (word == "sides" || word == "centre" || word == "center")
    {
        settings.part = word == "sides" ? PartChoice::sides : PartChoice::centre;
        return settings;
    }

    // Any other word must be a number within -1 ... 1: "-0.6" becomes atPosition (-0.6), while
    // "1.5" or "left" gives none.
    const auto position = parseFiniteNumber (word);

    if (! position || *position < -1.0f || *position > 1.0f)
        return {};

    return atPosition ((float) *position);
}

juce::String PartSettings::partText() const
{
    switch (part)
    {
        case PartChoice::sides: return "sides";
        case PartChoice::centre: return "centre";
        // Written as a number, which parsePart reads back as a position.
        case PartChoice::position: return juce::String (position);
        default: return "all";
    }
}

std::optional<juce::Range<float>> PartSettings::parseBand (const juce::String& text)
{
    // The dash after the first character, so that a minus sign in front is not taken for it
    // (and the low end then refused as negative).
    const auto dash = text.indexOfChar (1, '-');

    // Text without a dash after its first character, such as "300" or "-300", gives none.
    if (dash < 0)
        return {};

    const auto low = parseFiniteNumber (text.substring (0, dash));
    const auto high = parseFiniteNumber (text.substring (dash + 1));

    // For example, "80-5000" gives 80 ... 5000, "5000-80" is refused because high <= low, and in
    // "-80-500" the dash at index 3 splits off "-80", which is then refused as negative.
    if (! low || ! high || *low < 0.0f || *high <= *low)
        return {};

    // A high end above openHigh is clipped to it rather than refused.
    return juce::Range<float> ((float) *low, juce::jmin ((float) *high, openHigh));
}

juce::String PartSettings::bandText (float low, float high)
{
    return juce::String (low) + "-" + juce::String (high);
}
