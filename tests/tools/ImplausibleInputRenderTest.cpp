// Inputs that are damaged or too large in ways a header does not show, rendered by velmar-render:
// samples far beyond full scale are held at +36 dBFS with a warning (they rendered at up to
// +120 dBFS with exit 0), and a file that does not fit in memory says how much it needed (it
// said "0 MB").
#include "helpers/ProcessRun.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
float peakOf (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return -1.0f;

    juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples.getMagnitude (0, samples.getNumSamples());
}
} // namespace

TEST (ImplausibleInputRender, SamplesFarBeyondFullScaleAreHeldAndSaidOnce)
{
    TempFolder temp;
    juce::AudioBuffer<float> samples (1, 44100);

    for (int i = 0; i < samples.getNumSamples(); ++i)
        samples.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 441.0f * (float) i / 44100.0f));

    for (int i = 20000; i < 20100; ++i)
        samples.setSample (0, i, samples.getSample (0, i) * 100000.0f); // damage: +94 dBFS

    const auto input = temp / "damaged.wav";
    ASSERT_TRUE (WavFiles::write (input, samples, 44100.0, 32));
    const auto output = temp / "out.wav";
    const auto run = ProcessRun::run (
        { VELMAR_RENDER_PATH, input.getFullPathName(), output.getFullPathName(), "--float" });

    EXPECT_EQ (run.exitCode, 0) << run.text;
    EXPECT_EQ (run.text.trim(), "velmar-render: warning: The file holds samples far beyond full scale (damaged data); "
                                "they are held at +36 dBFS");
    // Held at 64 (+36 dBFS) before the engine; its overlap-add of held samples stays near there
    // (measured 63.96). The damaged render peaked at 49,947.
    EXPECT_LE (peakOf (output), 64.0f * 1.1f);
    EXPECT_GT (peakOf (output), 1.0f) << "a float render keeps what the file holds within the bound";
}

TEST (ImplausibleInputRender, AFileThatDoesNotFitInMemorySaysHowMuchItNeeded)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of shadow memory, which no address-space limit allows";
#endif
    if (! ProcessRun::isInstalled ("sox"))
        GTEST_SKIP() << "sox is not installed";

    TempFolder temp;
    const auto input = temp / "hour.wav";
    // One hour at 8 kHz, mono: 58 MB on disk, 691 MB (660 MiB) of wave at 48 kHz, which a
    // backwards render holds whole (forwards it streams, in a few megabytes).
    ASSERT_EQ (ProcessRun::run ({ "sox", "-n", "-r", "8000", "-b", "16", "-c", "1", input.getFullPathName(), "synth",
                                  "3600", "sine", "440" })
                   .exitCode,
               0);

    const auto command = "ulimit -v 500000; exec '" + juce::String (VELMAR_RENDER_PATH) + "' '" + input.getFullPathName()
                         + "' '" + (temp / "out.wav").getFullPathName() + "' --rate 48000 --speed -100";
    const auto run = ProcessRun::run ({ "sh", "-c", command });

    EXPECT_EQ (run.exitCode, 1) << run.text;
    EXPECT_TRUE (run.text.contains ("out of memory while loading the file (660 MB needed)")) << run.text;
}
