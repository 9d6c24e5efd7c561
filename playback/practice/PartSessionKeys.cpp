/*
 * Maps PartSettings to and from session members. members lists the key/value pairs to write. read
 * applies each present key whose value passes its check and names each rejected one in leftOut.
 * The part keys are written only when a part other than all is chosen, and focus only when it
 * narrows the open range. Each key is read on its own, so one bad value leaves the others applied.
 */
#include "PartSessionKeys.h"

#include <cmath>

namespace
{
constexpr const char* partKey = "part";
constexpr const char* widthKey = "part-width";
constexpr const char* amountKey = "part-amount";
constexpr const char* bandKey = "band";
constexpr const char* focusKey = "focus";

// Amounts are 0–1 in the settings and 0–100 in sessions, so 0.25 is written as 25.
constexpr double percent = 100.0;

std::optional<double> finiteNumber (const juce::var& value)
{
    // Strings and bools are refused even when they hold a number; width given as the text "0.5" is
    // rejected.
    if (! (value.isDouble() || value.isInt() || value.isInt64()))
        return {};

    const auto number = (double) value;
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

std::optional<juce::Range<float>> bandIn (const juce::var& value)
{
    return value.isString() ? PartSettings::parseBand (value.toString()) : std::nullopt;
}

// Reads `key` when present: `take` says whether its value was usable; one that was not is named.
template <typename Take>
void readKey (const juce::var& object, const char* key, const juce::String& phrase, juce::StringArray& leftOut, Take take)
{
    // An absent key leaves both the setting and leftOut untouched.
    if (object.hasProperty (key) && ! take (object[key]))
        leftOut.add (phrase);
}
} // namespace

namespace PartSessionKeys
{
std::vector<std::pair<const char*, juce::var>> members (const PartSettings& part)
{
    std::vector<std::pair<const char*, juce::var>> written;

    if (part.part != PartChoice::all)
    {
        // A position choice is stored as its number, and any other part as partText's word.
        written.emplace_back (partKey, part.part == PartChoice::position ? juce::var (part.position)
                                                                         : juce::var (part.partText()));
        written.emplace_back (widthKey, part.width);
        written.emplace_back (amountKey, part.amount * percent);
        written.emplace_back (bandKey, PartSettings::bandText (part.bandLow, part.bandHigh));
    }

    // Focus is written when either edge lies inside 0–openHigh; a focus from 0 to openHigh writes
    // nothing.
    if (part.focusLow > 0.0f || part.focusHigh < PartSettings::openHigh)
        written.emplace_back (focusKey, PartSettings::bandText (part.focusLow, part.focusHigh));

    return written;
}

void read (const juce::var& configuration, const juce::String& name, PartSettings& part, juce::StringArray& leftOut)
{
    readKey (configuration, partKey, "the part of " + name, leftOut,
             [&] (const juce::var& value)
             {
        // A position may be written as a number or as the word of one.
        std::optional<PartSettings> chosen;

        if (value.isString())
            chosen = PartSettings::parsePart (value.toString());
        else if (const auto position = finiteNumber (value); position && std::abs (*position) <= 1.0)
            chosen = PartSettings::atPosition ((float) *position);

        if (chosen)
        {
            // Only part and position come from the parsed choice; width, amount and bands keep
            // their values.
            part.part = chosen->part;
            part.position = chosen->position;
        }
        return chosen.has_value();
    });
    readKey (configuration, widthKey, "the part width of " + name, leftOut,
             [&] (const juce::var& value)
             {
        const auto width = finiteNumber (value);
        // Both width bounds are inclusive.
        const auto usable = width && *width >= VelmarLimits::narrowestPartWidth
                            && *width <= VelmarLimits::widestPartWidth;
        if (usable)
            part.width = (float) *width;
        return usable;
    });
    readKey (configuration, amountKey, "the part amount of " + name, leftOut,
             [&] (const juce::var& value)
             {
        const auto amount = finiteNumber (value);
        const auto usable = amount && *amount >= 0.0 && *amount <= percent;
        // 40 becomes 0.4; 120 or -5 is refused.
        if (usable)
            part.amount = (float) (*amount / percent);
        return usable;
    });
    const auto readBand = [&] (const char* key, const juce::String& phrase, float& low, float& high)
    {
        readKey (configuration, key, phrase + name, leftOut,
                 [&] (const juce::var& value)
                 {
            const auto band = bandIn (value);
            // Both edges are set together or not at all, so a band is never half updated.
            if (band)
            {
                low = band->getStart();
                high = band->getEnd();
            }
            return band.has_value();
        });
    };
    // The phrase is joined directly to the name, giving "the part band of " followed by the name.
    readBand (bandKey, "the part band of ", part.bandLow, part.bandHigh);
    readBand (focusKey, "the band focus of ", part.focusLow, part.focusHigh);
}
} // namespace PartSessionKeys
