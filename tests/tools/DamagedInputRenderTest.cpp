// Every damaged file a mutation run found, rendered by velmar-render as a user would: a one-line
// reason or a render of finite samples, never a crash, in seconds, in bounded memory.
#include "helpers/ChildProgram.h"
#include "helpers/FuzzFindings.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/wait.h>

#include <cmath>

namespace
{
class DamagedInputRender : public ::testing::TestWithParam<FuzzFinding>
{};

TEST_P (DamagedInputRender, GivesOneLineOrAFiniteRender)
{
    const auto& finding = GetParam();
    TempFolder temp;
    const auto input = juce::File (VELMAR_FUZZ_FINDINGS_DIR).getChildFile (finding.fileName);
    // Float output: a non-finite sample would show in it (16-bit output would clip it away).
    const auto output = temp / "out.wav";

    ChildProgram render ({ VELMAR_RENDER_PATH, input.getFullPathName(), output.getFullPathName(), "--float", "--quiet" });
    ASSERT_TRUE (render.started());
    // Seconds, not the minutes these files once took.
    const auto exit = render.waitForExit (60000);

    ASSERT_TRUE (exit.ended) << "still running after a minute";
    ASSERT_TRUE (WIFEXITED (exit.status)) << "died of signal " << WTERMSIG (exit.status) << ": " << exit.errors;
    // Once 2 to 4 GB.
    EXPECT_LT (exit.peakKilobytes, 500 * 1024);

    if (finding.reason != nullptr)
    {
        EXPECT_EQ (WEXITSTATUS (exit.status), 1);
        EXPECT_TRUE (exit.errors.contains (finding.reason)) << exit.errors;
        EXPECT_EQ (exit.errors.trimEnd().indexOfChar ('\n'), -1) << "one line: " << exit.errors;
        EXPECT_FALSE (output.exists());
        return;
    }

    ASSERT_EQ (WEXITSTATUS (exit.status), 0) << exit.errors;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_GT (reader->lengthInSamples, 0);

    juce::AudioBuffer<float> rendered ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&rendered, 0, rendered.getNumSamples(), 0, true, true));

    for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (rendered.getSample (channel, i)))
                << "sample " << i << " of channel " << channel << " is " << rendered.getSample (channel, i);
}

INSTANTIATE_TEST_SUITE_P (FuzzFindings, DamagedInputRender, ::testing::ValuesIn (fuzzFindings()),
                          [] (const auto& info)
                          { return juce::String (info.param.fileName).replaceCharacters ("-.", "__").toStdString(); });
} // namespace
