#include "HeardKey.h"

#include <gtest/gtest.h>

// The key beside the pitch: the recording's key moved by the pitch that plays it, spelt as a
// musician writes the key, and its tuning against A = 440 Hz.

namespace
{
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

struct Transposition
{
    MusicKey key;
    int semitones;
    const char* heard;
};

class KeyTransposition : public ::testing::TestWithParam<Transposition>
{};

TEST_P (KeyTransposition, NamesTheKeyHeardAsMusiciansSpellIt)
{
    const auto& row = GetParam();
    EXPECT_EQ (HeardKey::spell (HeardKey::transposed (row.key, row.semitones)), row.heard);
}

// Flats for the keys whose signatures have flats (F, Bb, Eb, Ab, Db major; D, G, C, F, Bb minor),
// sharps for the others; the six-accidental keys as most often written (F# major, Eb minor).
INSTANTIATE_TEST_SUITE_P (
    HeardKey, KeyTransposition,
    ::testing::Values (Transposition { { 4, true }, 3, "G minor" }, Transposition { { 4, true }, 0, "E minor" },
                       Transposition { { 4, true }, -1, "Eb minor" }, Transposition { { 9, true }, 1, "Bb minor" },
                       Transposition { { 9, true }, -1, "G# minor" }, Transposition { { 9, true }, -8, "C# minor" },
                       Transposition { { 0, false }, 1, "Db major" }, Transposition { { 0, false }, 3, "Eb major" },
                       Transposition { { 0, false }, 6, "F# major" }, Transposition { { 0, false }, 8, "Ab major" },
                       Transposition { { 0, false }, -2, "Bb major" }, Transposition { { 7, false }, 24, "G major" },
                       Transposition { { 11, false }, 1, "C major" }, Transposition { { 2, true }, -12, "D minor" }));

struct Line
{
    double shift, fine;
    std::optional<double> tuning;
    juce::String expected;
};

class KeyLine : public ::testing::TestWithParam<Line>
{};

TEST_P (KeyLine, SaysTheKeyAndTuningHeard)
{
    const auto& row = GetParam();
    EXPECT_EQ (HeardKey::describe (MusicKey { 4, true }, row.tuning, row.shift, row.fine), row.expected);
}

INSTANTIATE_TEST_SUITE_P (HeardKey, KeyLine,
                          ::testing::Values (
                              // As recorded, and moved: the key follows whole semitones, the cents stay the recording's.
                              Line { 0.0, 0.0, -12.0, "E minor, " + minus + "12 cents" },
                              Line { 3.0, 0.0, -12.0, "G minor at +3, " + minus + "12 cents" },
                              Line { -2.0, 0.0, 7.4, "D minor at " + minus + "2, +7 cents" },
                              // Tuned to A440: what sounds is on the semitone; the fine offset is shown.
                              Line { 0.0, 12.0, -12.0, "E minor, 0 cents (tuned +12)" },
                              Line { 3.0, 12.0, -12.0, "G minor at +3, 0 cents (tuned +12)" },
                              // A recording 40 cents sharp raised by 0.2 semitones sounds nearer F than E.
                              Line { 0.2, 0.0, 40.0, "F minor at +0.2, " + minus + "40 cents" },
                              // Varispeed at 80 %: 12 log2 (0.8) = -3.86 semitones.
                              Line { -3.8631, 0.0, 0.0, "C minor at " + minus + "3.86, +14 cents" },
                              // No tuning found: the key alone.
                              Line { 5.0, 0.0, std::nullopt, "A minor at +5" }));

TEST (HeardKey, SaysWhenThereIsNoKey)
{
    EXPECT_EQ (HeardKey::describe (std::nullopt, 3.0, 2.0, 0.0), "no key found");
}
} // namespace
