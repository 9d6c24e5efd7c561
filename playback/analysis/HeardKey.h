#pragma once

#include "MusicAnalysis.h"

#include <juce_core/juce_core.h>

#include <optional>

// The key and tuning a listener hears: the recording's, moved by the pitch shift that plays it,
// and named as a musician writes a key signature. Plain functions; any thread.
namespace HeardKey
{
// "E minor", "Bb major", "F# minor": the spelling with the fewer accidentals in its signature
// (F# major and Eb minor, six either way, as they are most often written).
juce::String spell (const MusicKey& key);

// The key `semitones` above `key` (below when negative).
MusicKey transposed (const MusicKey& key, int semitones);

// The line beside the pitch: "E minor, −12 cents" as recorded; "G minor at +3, −12 cents" with
// the pitch moved (`shiftSemitones`, which may be fractional); "E minor, 0 cents (tuned +12)"
// with `fineCents` on top, as "tune to A440" sets. The key named is the one nearest to what
// sounds; the cents say how far what sounds lies from A = 440 Hz's semitones. No key: "no key
// found"; no tuning: the key alone.
juce::String describe (std::optional<MusicKey> key, std::optional<double> tuningCents, double shiftSemitones,
                       double fineCents);
} // namespace HeardKey
