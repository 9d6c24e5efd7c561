/*
 * Tests OutputFormat on three fronts: which names and settings check accepts and what a refusal
 * says, who owns the stream after createWriter, and whether the format list agrees with check. The
 * check cases are a table: each row joins a file name under /music with optional bits and quality,
 * and expects either success or a refusal holding given words. The writer cases use a stream that
 * flags its own destruction, to show when ownership moves. The list test feeds everything all()
 * offers back through check, so the dialog pattern and the defaults cannot drift from what check
 * accepts.
 */
#include <gtest/gtest.h>

#include "OutputFormat.h"

// Which file names and settings make a writer, what a refusal says, and who owns the stream
// afterwards. The samples these writers produce are judged through velmar-render in
// tests/tools/RenderFormatsTest.cpp.

namespace
{
struct CheckCase
{
    const char* name;
    const char* fileName;
    std::optional<int> bits, quality;
    // The match is by contains, so a row may give only the telling part of the message, as "not 9"
    // for FLAC level nine.
    const char* refusal; // words the message must hold; nullptr: accepted
};

class OutputFormatCheck : public ::testing::TestWithParam<CheckCase>
{};

TEST_P (OutputFormatCheck, AcceptsWhatTheFormatHoldsAndSaysWhyNot)
{
    const auto& row = GetParam();
    const auto result = OutputFormat::check (juce::File ("/music/" + juce::String (row.fileName)),
                                             { row.bits, row.quality });

    // Accepted rows print the error if check refuses them anyway, so a wrong refusal shows its own
    // wording.
    if (row.refusal == nullptr)
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    else
        EXPECT_TRUE (result.getErrorMessage().contains (row.refusal)) << result.getErrorMessage();
}

INSTANTIATE_TEST_SUITE_P (
    Combinations, OutputFormatCheck,
    ::testing::Values (
        CheckCase { "WavDefault", "a.wav", {}, {}, nullptr }, CheckCase { "Wav24", "a.wav", 24, {}, nullptr },
        CheckCase { "WavFloat", "a.wav", 32, {}, nullptr },
        CheckCase { "Wav20", "a.wav", 20, {}, "WAV holds 16, 24 or 32 bits per sample, not 20" },
        CheckCase { "WavQuality", "a.wav", {}, 5, "WAV has no quality" },
        CheckCase { "Aiff24", "a.aiff", 24, {}, nullptr }, CheckCase { "AifIsAiff", "a.aif", 16, {}, nullptr },
        CheckCase { "AiffFloat", "a.aiff", 32, {}, "32-bit float needs .wav" },
        CheckCase { "FlacDefault", "a.flac", {}, {}, nullptr }, CheckCase { "FlacLevels", "a.flac", 24, 8, nullptr },
        CheckCase { "FlacFloat", "a.flac", 32, {}, "FLAC holds 16 or 24 bits per sample, not 32" },
        CheckCase { "FlacLevelZero", "a.flac", {}, 0, "FLAC quality is 1 ... 8, not 0" },
        CheckCase { "FlacLevelNine", "a.flac", {}, 9, "not 9" }, CheckCase { "OggQualities", "a.ogg", {}, 10, nullptr },
        CheckCase { "OggBits", "a.ogg", 16, {}, "Ogg Vorbis is compressed with loss and has no sample size" },
        CheckCase { "OggQualityTooHigh", "a.ogg", {}, 11, "Ogg Vorbis quality is 0 ... 10, not 11" },
        CheckCase { "ExtensionCaseIgnored", "A.FLAC", 24, {}, nullptr },
        CheckCase { "Mp3", "a.mp3", {}, {}, "'.mp3' is not a format Velmar writes; use .wav, .aiff, .aif, .flac, .ogg" },
        CheckCase { "NoExtension", "take", {}, {}, "'take' has no extension" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A stream that tells whether it has been destroyed, to see who owns it.
struct WatchedStream final : juce::MemoryOutputStream
{
    // Only a reference to the flag is kept, so the flag must outlive the stream.
    explicit WatchedStream (bool& destroyedFlag)
        : destroyed (destroyedFlag)
    {
    }
    ~WatchedStream() override { destroyed = true; }
    bool& destroyed;
};

TEST (OutputFormatWriter, TakesTheStreamOnlyWhenItSucceeds)
{
    // Declared before the stream, so it is destroyed after it and the destructor still writes to a
    // live bool.
    bool destroyed = false;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<WatchedStream> (destroyed);
    juce::String error;

    // The stream goes in by reference to its unique_ptr: on success the writer takes it, which is
    // why stream is null on the next checks.
    auto writer = OutputFormat::createWriter (juce::File ("/music/a.flac"), stream, 48000.0, 2, { 24, 8 }, error);

    ASSERT_NE (writer, nullptr) << error;
    EXPECT_EQ (stream, nullptr);
    // "FLAC file" is the name the JUCE FLAC format gives its writers.
    EXPECT_EQ (writer->getFormatName(), "FLAC file");
    EXPECT_EQ (writer->getSampleRate(), 48000.0);
    EXPECT_EQ (writer->getNumChannels(), 2);
    EXPECT_EQ (writer->getBitsPerSample(), 24);

    // Destroying the writer must destroy the stream it took; the flag is the only way left to see
    // that, since stream is already null.
    writer.reset();
    EXPECT_TRUE (destroyed) << "the writer closes the stream it took";
}

struct RefusedCase
{
    const char* name;
    const char* fileName;
    int numChannels;
    int bits;
    const char* reason;
};

class OutputFormatRefusal : public ::testing::TestWithParam<RefusedCase>
{};

// The caller keeps a refused stream: it may be a file it wants to remove or reuse.
TEST_P (OutputFormatRefusal, LeavesTheStreamWithTheCallerAndSaysWhy)
{
    const auto& row = GetParam();
    bool destroyed = false;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<WatchedStream> (destroyed);
    juce::String error;

    // No settings check passes this name-only file; quality is left empty so only the bits or the
    // channel count can cause the refusal.
    const auto writer = OutputFormat::createWriter (juce::File (row.fileName), stream, 48000.0, row.numChannels,
                                                    { row.bits, {} }, error);

    EXPECT_EQ (writer, nullptr);
    // On refusal the caller's pointer must still hold the stream, and it must not have been
    // destroyed behind it.
    EXPECT_NE (stream, nullptr);
    EXPECT_FALSE (destroyed);
    EXPECT_TRUE (error.contains (row.reason)) << error;
}

// One refusal comes from the settings (32 bits in FLAC), the other only from the encoder (9
// channels with valid bits).
INSTANTIATE_TEST_SUITE_P (Refusals, OutputFormatRefusal,
                          ::testing::Values (RefusedCase { "ByTheSettings", "/music/a.flac", 2, 32, "not 32" },
                                             // FLAC streams hold at most 8 channels.
                                             RefusedCase { "ByTheEncoder", "/music/a.flac", 9, 24,
                                                           "FLAC encoder does not take 9 channels" }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OutputFormatList, OffersEveryFormatInTheDialogPatternAndNamesItsDefaults)
{
    const auto wildcard = OutputFormat::fileWildcard();
    // WAV must come first in the pattern.
    EXPECT_TRUE (wildcard.startsWith ("*.wav;")) << wildcard;

    for (const auto& format : OutputFormat::all())
    {
        for (const auto& extension : format.extensions)
        {
            // Extensions carry their dot, so "*" plus ".wav" gives "*.wav", and "/music/a" plus it
            // gives a valid name.
            EXPECT_TRUE (wildcard.contains ("*" + extension)) << extension;
            // What the list offers must be accepted as it stands.
            EXPECT_TRUE (OutputFormat::check (juce::File ("/music/a" + extension), {}).wasOk()) << extension;
        }

        // The first extension stands for the format when sizes and qualities are checked; each
        // listed size must pass on its own.
        for (auto bits : format.bitsPerSample)
            EXPECT_TRUE (OutputFormat::check (juce::File ("/music/a" + format.extensions[0]), { bits, {} }).wasOk())
                << format.name << " " << bits;

        if (format.qualityRange)
        {
            // The default quality must lie inside the range, both ends included.
            EXPECT_GE (format.defaultQuality, format.qualityRange->getStart()) << format.name;
            EXPECT_LE (format.defaultQuality, format.qualityRange->getEnd()) << format.name;

            // Only the two edges are tried; for Ogg that is 0 and 10, matching the refusal of 11
            // above.
            for (auto quality : { format.qualityRange->getStart(), format.qualityRange->getEnd() })
                EXPECT_TRUE (OutputFormat::check (juce::File ("/music/a" + format.extensions[0]), { {}, quality }).wasOk())
                    << format.name << " " << quality;
        }
    }
}
} // namespace
