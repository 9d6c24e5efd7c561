// velmar-render stopped by a signal mid-render (Ctrl-C, a kill from a batch script) ends as a
// shell expects and leaves nothing behind: no hidden temporary file beside the target (renders
// can be gigabytes), and the target as it was.
#include "helpers/ChildProgram.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace
{
struct Interruption
{
    const char* name;
    int signal;
    bool targetExisted;
};

class RenderInterruption : public ::testing::TestWithParam<Interruption>
{};

// The render's hidden temporary file, once it exists.
juce::File temporaryFileIn (const juce::File& folder)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        return file;

    return {};
}

TEST_P (RenderInterruption, EndsWithTheSignalsStatusAndLeavesNoFile)
{
    const auto& row = GetParam();
    TempFolder temp;
    // A minute played at a quarter of the speed: a render of many seconds, long enough to stop.
    const auto input = ToneFiles::write (temp / "long.wav", 1, 44100.0, { { 441.0, 60.0 } });
    const auto target = temp / "out.wav";

    if (row.targetExisted)
    {
        ASSERT_TRUE (target.replaceWithText ("an earlier render"));
    }

    ChildProgram render (
        { VELMAR_RENDER_PATH, input.getFullPathName(), target.getFullPathName(), "--speed", "25", "--quiet" });
    ASSERT_TRUE (render.started());

    // The temporary file appears when the render has loaded the input and begun writing.
    juce::File temporary;

    for (int waited = 0; temporary == juce::File() && waited < 60000; waited += 5)
    {
        temporary = temporaryFileIn (temp.get());
        juce::Thread::sleep (5);
    }

    ASSERT_NE (temporary, juce::File()) << "the render never began writing";
    render.signal (row.signal);
    const auto exit = render.waitForExit (60000);

    ASSERT_TRUE (exit.ended) << "still running a minute after the signal";
    ASSERT_TRUE (WIFEXITED (exit.status)) << "killed by the signal rather than stopping for it";
    EXPECT_EQ (WEXITSTATUS (exit.status), 128 + row.signal) << exit.errors;
    EXPECT_TRUE (exit.errors.contains ("interrupted")) << exit.errors;

    EXPECT_FALSE (temporary.exists()) << temporary.getFileName() << " was left behind";
    EXPECT_EQ (temporaryFileIn (temp.get()), juce::File());

    if (row.targetExisted)
    {
        EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    }
    else
    {
        EXPECT_FALSE (target.exists());
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, RenderInterruption,
                          ::testing::Values (Interruption { "InterruptNewTarget", SIGINT, false },
                                             Interruption { "InterruptExistingTarget", SIGINT, true },
                                             Interruption { "TerminateNewTarget", SIGTERM, false },
                                             Interruption { "TerminateExistingTarget", SIGTERM, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
