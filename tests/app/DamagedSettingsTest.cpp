// A settings file that the program could not have written (a hostile or damaged one) must never
// keep the program from starting: the main window opens on the defaults, the file is kept aside
// for the user to inspect, and the next start finds a fresh file.
#include <gtest/gtest.h>

#include "VelmarDemoApplication.h"
#include "helpers/TempFolder.h"

#include <algorithm>

namespace
{
juce::String nestedElements (int depth)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text.preallocateBytes ((size_t) depth * 8 + 64);

    for (int i = 0; i < depth; ++i)
        text << "<a>";

    for (int i = 0; i < depth; ++i)
        text << "</a>";

    return text;
}

struct DamagedFile
{
    const char* name;
    const char* fileName;
    std::function<juce::String()> text;
};

class DamagedSettings : public ::testing::TestWithParam<DamagedFile>
{};

TEST_P (DamagedSettings, StartUsesTheDefaultsAndKeepsTheFileAside)
{
    const auto& row = GetParam();
    TempFolder temp;
    const auto folder = temp.get().getChildFile ("settings");
    ASSERT_TRUE (folder.createDirectory());
    const auto damaged = folder.getChildFile (row.fileName);
    const auto text = row.text();
    ASSERT_TRUE (damaged.replaceWithText (text, false, false, nullptr));

    testing::internal::CaptureStderr();
    {
        VelmarDemoApplication::MainWindow window ("Velmar", folder);
        EXPECT_TRUE (window.isVisible());
    }
    const auto note = testing::internal::GetCapturedStderr();

    const auto aside = folder.getChildFile (juce::String (row.fileName) + ".damaged");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), text) << "the file is moved aside unchanged";
    juce::StringArray lines;
    lines.addLines (juce::String (note));
    const auto mentions = std::count_if (lines.begin(), lines.end(),
                                         [&] (const juce::String& line) { return line.contains (row.fileName); });
    EXPECT_EQ (mentions, 1) << "one line on stderr tells the user: " << note;

    // The window wrote its (default) properties back at exit, so the next start reads a good file.
    const auto properties = juce::parseXML (folder.getChildFile ("VelmarProperties.xml"));
    ASSERT_NE (properties, nullptr);
    juce::PropertySet restored;
    restored.restoreFromXml (*properties);
    EXPECT_EQ (restored.getValue ("open"), juce::File::getCurrentWorkingDirectory().getFullPathName());
}

INSTANTIATE_TEST_SUITE_P (
    Settings, DamagedSettings,
    ::testing::Values (
        // 50,000 levels overflowed the stack of the framework's recursive parser at every start.
        DamagedFile { "NestedDeviceSettings", "VelmarSettings.xml", [] { return nestedElements (50000); } },
        DamagedFile { "NestedProperties", "VelmarProperties.xml", [] { return nestedElements (50000); } },
        DamagedFile { "OversizedProperties", "VelmarProperties.xml",
                      [] {
    return "<prop><VALUE name=\"open\" val=\"" + juce::String::repeatedString ("x", 300000) + "\"/></prop>";
                     } },
        DamagedFile { "TruncatedProperties", "VelmarProperties.xml",
                      [] { return juce::String ("<prop><VALUE name=\"open\" val="); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DamagedSettingsAside, AnEarlierDamagedFileIsNotOverwritten)
{
    TempFolder temp;
    const auto folder = temp.get();
    const auto earlier = folder.getChildFile ("VelmarSettings.xml.damaged");
    ASSERT_TRUE (earlier.replaceWithText ("earlier"));
    ASSERT_TRUE (folder.getChildFile ("VelmarSettings.xml").replaceWithText (nestedElements (50000)));

    testing::internal::CaptureStderr();
    {
        VelmarDemoApplication::MainWindow window ("Velmar", folder);
    }
    testing::internal::GetCapturedStderr();

    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
    EXPECT_FALSE (folder.getChildFile ("VelmarSettings.xml").exists());
    const auto kept = folder.findChildFiles (juce::File::findFiles, false, "VelmarSettings.xml*.damaged");
    EXPECT_EQ (kept.size(), 2);
}
} // namespace
