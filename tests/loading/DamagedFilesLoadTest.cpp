// Every damaged file a mutation run found, opened as the main window opens a file: a clear reason
// or a wave of finite samples, never a crash, in seconds and bounded memory, and a failed load
// keeps the file loaded before it.
#include "PlayerLoad.h"
#include "Velmar.h"
#include "helpers/FuzzFindings.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>

namespace
{
// The larger of this process's and its decoders' peak resident memory.
long peakKilobytes()
{
    rusage self {}, children {};
    getrusage (RUSAGE_SELF, &self);
    getrusage (RUSAGE_CHILDREN, &children);
    return std::max (self.ru_maxrss, children.ru_maxrss);
}

class DamagedFileLoad : public ::testing::TestWithParam<FuzzFinding>
{};

TEST_P (DamagedFileLoad, GivesAReasonOrFiniteSamplesAndKeepsThePreviousFile)
{
    const auto& finding = GetParam();
    TempFolder temp;
    Player player;
    PlayerLoad loading (player);

    const auto previous = loading.load (ToneFiles::write (temp / "previous.wav", 2, 44100.0, { { 441.0, 0.25 } }));
    ASSERT_TRUE (previous && previous->wasOk());
    const auto previousLength = player.getLength();

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto result = loading.load (juce::File (VELMAR_FUZZ_FINDINGS_DIR).getChildFile (finding.fileName));
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    ASSERT_TRUE (result.has_value()) << "the load never finished";
    // Each file is under 400 KB: seconds, not the minutes and gigabytes they once cost.
    EXPECT_LT (seconds, 30.0);
    EXPECT_LT (peakKilobytes(), 500 * 1024);

    if (finding.reason != nullptr)
    {
        ASSERT_TRUE (result->failed());
        EXPECT_TRUE (result->getErrorMessage().contains (finding.reason)) << result->getErrorMessage();
        EXPECT_EQ (player.getLength(), previousLength) << "the previous file stays loaded";
        return;
    }

    ASSERT_TRUE (result->wasOk()) << result->getErrorMessage();
    const auto& wave = player.getWave();
    ASSERT_GT (wave.getNumSamples(), 0);

    for (int channel = 0; channel < wave.getNumChannels(); ++channel)
        for (int i = 0; i < wave.getNumSamples(); ++i)
        {
            const auto sample = wave.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) <= VelmarLimits::maxInputMagnitude)
                << "sample " << i << " of channel " << channel << " is " << sample;
        }
}

INSTANTIATE_TEST_SUITE_P (FuzzFindings, DamagedFileLoad, ::testing::ValuesIn (fuzzFindings()),
                          [] (const auto& info)
                          { return juce::String (info.param.fileName).replaceCharacters ("-.", "__").toStdString(); });
} // namespace
