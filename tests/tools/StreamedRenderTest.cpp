#include "Player.h"
#include "SessionPlayback.h"
#include "SpeedScale.h"
#include "helpers/ProcessRun.h"
#include "helpers/TempFolder.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"

#include <gtest/gtest.h>

// velmar-render reads only the part of its input that the range needs: forwards it streams from
// the range start, backwards it holds the range. What the engines hear must still be what they
// heard from the whole file loaded and resampled, sample for sample, so each render is compared,
// byte for byte as 32-bit float, with the player's "save output" render of the whole file at the
// same settings. A resampler put in the wrong state at a start, a window that drops samples an
// engine still reads, or a discarded chunk too many changes bytes.

namespace
{
constexpr double fileRate = 44100.0;
constexpr int fileLength = 3 * 44100;

// Speed 80 %, configuration A a fourth up with its formants kept, a play range and a loop.
constexpr const char* session = R"({
    "velmar": "session",
    "version": 1,
    "file": { "name": "input", "fingerprint": "" },
    "speed": 80,
    "A": { "pitch": 5, "formant": -5 },
    "range": { "start": 0.5, "end": 2.25 },
    "loops": [ { "name": "Riff", "start": 1.0, "end": 2.5 } ]
})";

enum class Format
{
    wav,
    aiff,
    flac,
    flacUnderstated, // its header claims a third of the audio it holds
    ogg
};

// Rewrites the total sample count in a FLAC file's stream info (the low 36 bits of the 8 bytes at
// offset 18: after "fLaC", the block header and the block and frame sizes).
bool claimLength (const juce::File& flac, juce::uint64 samples)
{
    juce::MemoryBlock bytes;

    if (! flac.loadFileAsData (bytes) || bytes.getSize() < 26)
        return false;

    auto* data = static_cast<juce::uint8*> (bytes.getData());
    juce::uint64 field = 0;

    for (int i = 18; i < 26; ++i)
        field = (field << 8) | data[i];

    constexpr juce::uint64 countBits = (juce::uint64 (1) << 36) - 1;
    field = (field & ~countBits) | (samples & countBits);

    for (int i = 25; i >= 18; --i, field >>= 8)
        data[i] = (juce::uint8) (field & 0xff);

    return flac.replaceWithData (bytes.getData(), bytes.getSize());
}

// How the player renders the same thing from the whole wave: the range in samples (or a session
// span in seconds) and the controls.
struct Settings
{
    std::optional<int> rate;
    std::optional<juce::int64> start, end;
    std::optional<TimeSpan> span;
    double speedPercent = 100.0;
    float pitchA = 0.0f, formantA = 0.0f, pitchB = 0.0f, mix = 0.0f;
};

struct StreamCase
{
    const char* name;
    Format format;
    std::vector<const char*> arguments; // {session} stands for the session file
    Settings reference;
};

juce::File writeInput (const juce::File& folder, Format format)
{
    const auto audio = TestWaves::toBuffer (TestSignals::musicLike (fileRate, fileLength, 2), 2);
    std::unique_ptr<juce::AudioFormat> kind;
    const char* extension = ".wav";

    switch (format)
    {
        case Format::wav: kind = std::make_unique<juce::WavAudioFormat>(); break;
        case Format::aiff:
            kind = std::make_unique<juce::AiffAudioFormat>();
            extension = ".aiff";
            break;
        case Format::flac:
        case Format::flacUnderstated:
            kind = std::make_unique<juce::FlacAudioFormat>();
            extension = ".flac";
            break;
        case Format::ogg:
            kind = std::make_unique<juce::OggVorbisAudioFormat>();
            extension = ".ogg";
            break;
    }

    const auto file = folder.getChildFile (juce::String ("input") + extension);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (kind->createWriterFor (
        stream.get(), fileRate, 2, format == Format::ogg ? 0 : 16, {}, format == Format::ogg ? 5 : 0));

    if (writer == nullptr)
        return {};

    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, fileLength);
    writer.reset();

    if (format == Format::flacUnderstated && ! claimLength (file, fileLength / 3))
        return {};

    return file;
}

// The "save output" render of the whole file loaded into the player.
juce::Result renderWhole (const juce::File& input, const Settings& settings, const juce::File& output)
{
    Player player;

    if (settings.rate)
        player.setOutputSampleRate (*settings.rate);

    if (const auto loaded = player.loadNow (input); loaded.failed())
        return loaded;

    if (settings.span)
        SessionPlayback::applyRange (player, settings.span);

    if (settings.start)
        player.setStartOrSeek (*settings.start);

    if (settings.end)
        player.setRangeEnd (*settings.end);

    player.setSpeedControl (controlForPlaybackPercent (settings.speedPercent));
    player.setPitch (0, settings.pitchA);
    player.setFormant (0, settings.formantA);
    player.setPitch (1, settings.pitchB);
    player.setMix (settings.mix);

    OutputSettings floats;
    floats.bitsPerSample = 32;
    return player.renderNow (output, floats);
}

class StreamedRenders : public ::testing::TestWithParam<StreamCase>
{
protected:
    TempFolder folder;
};

TEST_P (StreamedRenders, WriteTheBytesOfTheWholeFileRender)
{
    const auto& row = GetParam();
    const auto input = writeInput (folder.get(), row.format);
    ASSERT_TRUE (input.existsAsFile());
    const auto sessionFile = folder / "lesson.velmar";
    ASSERT_TRUE (sessionFile.replaceWithText (session));

    const auto whole = folder / "whole.wav", streamed = folder / "streamed.wav";
    const auto rendered = renderWhole (input, row.reference, whole);
    ASSERT_TRUE (rendered.wasOk()) << rendered.getErrorMessage();

    juce::StringArray command { VELMAR_RENDER_PATH, input.getFullPathName(), streamed.getFullPathName(), "--float",
                                "--quiet" };

    for (const auto* argument : row.arguments)
        command.add (juce::String (argument).replace ("{session}", sessionFile.getFullPathName()));

    const auto run = ProcessRun::run (command);
    ASSERT_EQ (run.exitCode, 0) << run.text;

    juce::MemoryBlock expected, actual;
    ASSERT_TRUE (whole.loadFileAsData (expected));
    ASSERT_TRUE (streamed.loadFileAsData (actual));
    // A render of a few samples would make an equality that says little.
    ASSERT_GT (expected.getSize(), 100000u);
    EXPECT_EQ (actual.getSize(), expected.getSize());
    EXPECT_TRUE (actual == expected) << "the streamed render differs from the whole file's";
}

Settings at (std::optional<juce::int64> start, std::optional<juce::int64> end, double speed = 100.0, float pitch = 0.0f,
             float formant = 0.0f)
{
    Settings settings;
    settings.start = start;
    settings.end = end;
    settings.speedPercent = speed;
    settings.pitchA = pitch;
    settings.formantA = formant;
    return settings;
}

Settings resampledTo (int rate, Settings settings)
{
    settings.rate = rate;
    return settings;
}

Settings mixed (float pitchB, float mix, Settings settings)
{
    settings.pitchB = pitchB;
    settings.mix = mix;
    return settings;
}

Settings ofSession (TimeSpan span, std::optional<double> speed = {})
{
    Settings settings;
    settings.span = span;
    settings.speedPercent = speed.value_or (80.0);
    settings.pitchA = 5.0f;
    settings.formantA = -5.0f;
    return settings;
}

INSTANTIATE_TEST_SUITE_P (
    Inputs, StreamedRenders,
    ::testing::Values (
        StreamCase { "WavWhole", Format::wav, {}, at ({}, {}) },
        StreamCase { "WavRange",
                     Format::wav,
                     { "--start", "10000", "--end", "90000", "--speed", "80", "--pitch", "3", "--formant", "-3" },
                     at (10000, 90000, 80.0, 3.0f, -3.0f) },
        StreamCase { "WavRangeResampledUp",
                     Format::wav,
                     { "--rate", "48000", "--start", "30001", "--end", "120000", "--speed", "120", "--pitch", "-2" },
                     resampledTo (48000, at (30001, 120000, 120.0, -2.0f)) },
        StreamCase { "WavStartResampledDown",
                     Format::wav,
                     { "--rate", "32000", "--start", "50000", "--speed", "60" },
                     resampledTo (32000, at (50000, {}, 60.0)) },
        StreamCase { "WavBothConfigurations",
                     Format::wav,
                     { "--start", "20000", "--pitch", "4", "--pitch-b", "-3", "--mix", "0.4" },
                     mixed (-3.0f, 0.4f, at (20000, {}, 100.0, 4.0f)) },
        StreamCase { "WavBackwards",
                     Format::wav,
                     { "--start", "5000", "--end", "100000", "--speed", "-70" },
                     at (5000, 100000, -70.0) },
        StreamCase { "WavBackwardsResampled",
                     Format::wav,
                     { "--rate", "48000", "--speed", "-100", "--pitch", "7" },
                     resampledTo (48000, at ({}, {}, -100.0, 7.0f)) },
        StreamCase { "AiffRange", Format::aiff, { "--start", "50000", "--speed", "75" }, at (50000, {}, 75.0) },
        StreamCase { "FlacWhole", Format::flac, { "--speed", "90", "--pitch", "2" }, at ({}, {}, 90.0, 2.0f) },
        StreamCase { "FlacRangeResampled",
                     Format::flac,
                     { "--rate", "48000", "--start", "40000", "--end", "70000" },
                     resampledTo (48000, at (40000, 70000)) },
        StreamCase { "FlacBackwards", Format::flac, { "--end", "60000", "--speed", "-50" }, at ({}, 60000, -50.0) },
        // A declared length is an estimate: the audio goes on past it, streamed or held.
        StreamCase { "FlacUnderstatedWhole", Format::flacUnderstated, { "--speed", "85" }, at ({}, {}, 85.0) },
        StreamCase {
            "FlacUnderstatedRange", Format::flacUnderstated, { "--start", "60000", "--end", "120000" }, at (60000, 120000) },
        StreamCase { "FlacUnderstatedBackwards", Format::flacUnderstated, { "--speed", "-80" }, at ({}, {}, -80.0) },
        StreamCase { "OggWhole", Format::ogg, { "--speed", "150" }, at ({}, {}, 150.0) },
        StreamCase { "OggRange",
                     Format::ogg,
                     { "--start", "12345", "--end", "99999", "--pitch", "-4" },
                     at (12345, 99999, 100.0, -4.0f) },
        StreamCase { "OggBackwardsWhole", Format::ogg, { "--speed", "-40" }, at ({}, {}, -40.0) },
        StreamCase { "SessionRange", Format::wav, { "--session", "{session}" }, ofSession ({ 0.5, 2.25 }) },
        StreamCase {
            "SessionLoopFlac", Format::flac, { "--session", "{session}", "--loop", "Riff" }, ofSession ({ 1.0, 2.5 }) },
        StreamCase { "SessionBackwardsOgg",
                     Format::ogg,
                     { "--session", "{session}", "--speed", "-60" },
                     ofSession ({ 0.5, 2.25 }, -60.0) }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
