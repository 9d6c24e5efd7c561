#include "HeardKey.h"

#include <array>
#include <cmath>

namespace
{
// Indexed by tonic (C = 0). Major keys take flats from F to Db; minor keys from D to Bb, their
// relatives; Eb minor (six flats) is more common than D# minor, F# major than Gb major.
const std::array<const char*, 12> majorNames { "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
const std::array<const char*, 12> minorNames { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };

const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

int pitchClass (int tonic)
{
    return (tonic % 12 + 12) % 12;
}

// "+3", "−12", "+0.25", and "0" for what rounds to nothing: the typographic minus a musician
// reads, decimals only where there are any.
juce::String signedValue (double value, int decimals)
{
    const auto scale = std::pow (10.0, decimals);
    const auto rounded = std::round (value * scale) / scale;
    auto text = juce::String (std::abs (rounded), decimals);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    if (rounded == 0.0)
        return text;

    return (rounded < 0.0 ? minus : juce::String ("+")) + text;
}
} // namespace

namespace HeardKey
{
juce::String spell (const MusicKey& key)
{
    const auto& names = key.minor ? minorNames : majorNames;
    return juce::String (names[(size_t) pitchClass (key.tonic)]) + (key.minor ? " minor" : " major");
}

MusicKey transposed (const MusicKey& key, int semitones)
{
    return { pitchClass (key.tonic + semitones), key.minor };
}

juce::String describe (std::optional<MusicKey> key, std::optional<double> tuningCents, double shiftSemitones,
                       double fineCents)
{
    if (! key.has_value())
        return "no key found";

    // Where what sounds lies against A = 440 Hz's semitones: the recording's own offset, moved.
    const auto heardCents = tuningCents.value_or (0.0) + 100.0 * shiftSemitones + fineCents;
    const auto steps = (int) std::lround (heardCents / 100.0);
    auto text = spell (transposed (*key, steps));

    // Shown to the hundredth of a semitone, as the pitch box shows it.
    if (std::abs (shiftSemitones) >= 0.005)
        text << " at " << signedValue (shiftSemitones, 2);

    if (tuningCents.has_value())
    {
        text << ", " << signedValue (heardCents - 100.0 * steps, 0) << " cents";
    }

    if (std::abs (fineCents) >= 0.5)
        text << " (tuned " << signedValue (fineCents, 0) << ")";

    return text;
}
} // namespace HeardKey
