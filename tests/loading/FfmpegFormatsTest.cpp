// The files people record and send today, made here with Debian's ffmpeg and lame: MP3s of
// MPEG-2 and 2.5 at every rate from 8 to 24 kHz, phone memos (AAC in .m4a), voice notes (Opus,
// in .opus and .ogg) and the sound of a lesson video (.mp4, .mkv, .webm). Each loads through the
// confined decoder with the length it was made with, to the same samples as decoding in process
// (so the decoder's filter stops nothing FFmpeg needs). MPEG-2 and 2.5 MP3s used to fail with
// "the file could not be decoded"; the others were not read at all.
#include "PlayerLoad.h"
#include "helpers/ProcessRun.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
constexpr double toneSeconds = 3.0;

struct RecordedCase
{
    const char* name;
    const char* fileName;
    int rate;                     // the rate the file is made at
    std::vector<const char*> how; // the encoder's options between input and output (ffmpeg), or "lame" and its
};

// A sine tone, and for the videos a test picture, of toneSeconds.
bool make (const RecordedCase& row, const juce::File& folder, juce::File& made)
{
    made = folder.getChildFile (row.fileName);
    const auto tone = "sine=frequency=441:duration=" + juce::String (toneSeconds)
                      + ":sample_rate=" + juce::String (row.rate);

    if (juce::String (row.how.front()) == "lame")
    {
        const auto wav = folder.getChildFile ("tone.wav");
        juce::StringArray toWav { "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", tone, wav.getFullPathName() };
        juce::StringArray lame { "lame", "--quiet" };

        for (size_t i = 1; i < row.how.size(); ++i)
            lame.add (row.how[i]);

        lame.addArray ({ wav.getFullPathName(), made.getFullPathName() });
        return ProcessRun::run (toWav).exitCode == 0 && ProcessRun::run (lame).exitCode == 0;
    }

    juce::StringArray command { "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", tone };

    for (const auto* option : row.how)
        command.add (option);

    command.add (made.getFullPathName());
    return ProcessRun::run (command).exitCode == 0;
}

class RecordedFile : public ::testing::TestWithParam<RecordedCase>
{};
} // namespace

TEST_P (RecordedFile, LoadsWithItsLengthAndTheSameSamplesConfinedAsInProcess)
{
    for (const auto* tool : { "ffmpeg", "lame" })
        if (! ProcessRun::isInstalled (tool))
            GTEST_SKIP() << tool << " is not installed";

    TempFolder temp;
    juce::File file;
    ASSERT_TRUE (make (GetParam(), temp.get(), file)) << "could not make " << GetParam().fileName;

    Player confined, inProcess;
    DecoderOptions none;
    none.program = temp / "no-decoder-here";
    inProcess.setDecoder (none);

    const auto viaDecoder = PlayerLoad (confined).load (file);
    const auto here = PlayerLoad (inProcess).load (file);
    ASSERT_TRUE (viaDecoder && viaDecoder->wasOk()) << (viaDecoder ? viaDecoder->getErrorMessage() : "no end");
    ASSERT_TRUE (here && here->wasOk()) << (here ? here->getErrorMessage() : "no end");

    // The encoders pad the end to whole frames, and lame at the lowest rates adds a little more
    // that the decoder keeps (measured: 1,344 samples, 0.168 s, at 8 kHz, where a frame is 576
    // samples): within 0.25 s. A file read at the wrong rate is off by a third or more, one cut
    // at a damaged frame or read twice by far more.
    const auto seconds = confined.getWave().getNumSamples() / confined.getWaveSampleRate();
    EXPECT_NEAR (seconds, toneSeconds, 0.25);

    const auto& a = confined.getWave();
    const auto& b = inProcess.getWave();
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        EXPECT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                                sizeof (float) * (size_t) a.getNumSamples()),
                   0)
            << "channel " << channel;
}

// The videos carry a 64 x 48 test picture at 10 frames a second beside the tone.
#define VELMAR_TEST_PICTURE "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-shortest"

INSTANTIATE_TEST_SUITE_P (
    Files, RecordedFile,
    ::testing::Values (
        RecordedCase { "Mp3Mpeg25At8k", "memo.mp3", 8000, { "lame", "--resample", "8" } },
        RecordedCase { "Mp3Mpeg25At11k", "memo.mp3", 11025, { "lame", "--resample", "11.025" } },
        RecordedCase { "Mp3Mpeg25At12k", "memo.mp3", 12000, { "lame", "--resample", "12" } },
        RecordedCase { "Mp3Mpeg2At16k", "podcast.mp3", 16000, { "lame", "--resample", "16" } },
        RecordedCase { "Mp3Mpeg2At22k", "podcast.mp3", 22050, { "lame", "--resample", "22.05" } },
        RecordedCase { "Mp3Mpeg2At24k", "podcast.mp3", 24000, { "lame", "--resample", "24" } },
        RecordedCase { "AacM4a", "memo.m4a", 44100, { "-c:a", "aac", "-b:a", "64k" } },
        RecordedCase { "Opus", "note.opus", 48000, { "-c:a", "libopus", "-b:a", "24k" } },
        RecordedCase { "OpusInOgg", "note.ogg", 48000, { "-c:a", "libopus", "-b:a", "24k" } },
        RecordedCase { "Mp4Video",
                       "lesson.mp4",
                       44100,
                       { VELMAR_TEST_PICTURE, "-c:v", "mpeg4", "-c:a", "aac", "-map", "1:v", "-map", "0:a" } },
        RecordedCase { "MkvVideo",
                       "lesson.mkv",
                       44100,
                       { VELMAR_TEST_PICTURE, "-c:v", "mpeg4", "-c:a", "libvorbis", "-map", "1:v", "-map", "0:a" } },
        RecordedCase { "WebmVideo",
                       "lesson.webm",
                       48000,
                       { VELMAR_TEST_PICTURE, "-c:v", "libvpx", "-c:a", "libopus", "-map", "1:v", "-map", "0:a" } }),
    [] (const auto& info) { return std::string (info.param.name); });
