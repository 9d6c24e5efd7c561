#include "helpers/ChildProgram.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

// The built program ended by SIGTERM, as a desktop ends it at logout: it quits as from its
// window, storing its settings and the file's session (it used to die at once and keep neither).

namespace
{
// Time for the program to start under a virtual display, open the file and store its session
// for the first time (within a second of opening): long enough for a loaded shared machine.
constexpr int startTimeoutMs = 60000;
constexpr int quitTimeoutMs = 20000;

bool waitForFileIn (const juce::File& folder, const juce::String& pattern, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (! folder.findChildFiles (juce::File::findFiles, false, pattern).isEmpty())
            return true;

        juce::Thread::sleep (50);
    }

    return false;
}
} // namespace

TEST (QuitSignal, SigtermStoresTheSettingsAndQuitsCleanly)
{
    TempFolder home;
    const auto song = ToneFiles::write (home / "song.wav", 2, 44100.0, { { 441.0, 2.0 } });
    const auto settingsFolder = home.get().getChildFile (".config/Skelwick/Velmar");

    ChildProgram app ({ "/usr/bin/env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.get().getFullPathName(),
                        VELMAR_APP_PATH, song.getFullPathName() });
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitForFileIn (settingsFolder.getChildFile ("Sessions"), "*.velmar", startTimeoutMs))
        << "the program never stored the session of the file it opened";
    ASSERT_FALSE (settingsFolder.getChildFile ("VelmarProperties.xml").exists()) << "written only when it quits";

    app.signal (SIGTERM);
    const auto exit = app.waitForExit (quitTimeoutMs);

    ASSERT_TRUE (exit.ended) << "SIGTERM did not end the program";
    EXPECT_TRUE (WIFEXITED (exit.status) && WEXITSTATUS (exit.status) == 0)
        << "it ended by signal " << (WIFSIGNALED (exit.status) ? WTERMSIG (exit.status) : 0) << ": " << exit.errors;
    const auto properties = settingsFolder.getChildFile ("VelmarProperties.xml");
    ASSERT_TRUE (properties.existsAsFile()) << "the settings were not stored";
    EXPECT_TRUE (properties.loadFileAsString().contains (home.get().getFullPathName()))
        << "the folder the file was opened from is remembered";
}
