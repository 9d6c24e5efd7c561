/*
 * Tests Persistence, which keeps a properties file and an audio device settings file in an
 * application folder it is handed, and which also updates the "open" and "save" folder entries. On
 * a first start with no folder, loading gives defaults: "open" is the working directory and "save"
 * is empty. The folder and XML file are written only when the properties are saved. Stored files
 * of any shape are read and then written back well formed. Device settings are written only once a
 * device setup counts as chosen, and unreadable settings load as nullptr so the device manager
 * falls back to its first device.
 */
#include <gtest/gtest.h>

#include "app/Persistence.h"
#include "helpers/SilentDeviceType.h"
#include "helpers/TempFolder.h"

namespace
{
// Two levels below the temporary folder, and not created here, so a test can see that Persistence
// makes the folder itself.
juce::File appFolderIn (const TempFolder& temp)
{
    return temp.get().getChildFile ("Skelwick").getChildFile ("Velmar");
}

// Collects the name and val attributes of each VALUE child, whatever the root tag is. A file that
// does not parse gives an empty map, and a missing key then reads as an empty string.
juce::StringPairArray readProperties (const juce::File& file)
{
    juce::StringPairArray values;

    if (auto document = juce::parseXML (file))
        for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
            values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));

    return values;
}

// The default for "open" when no stored value is found, compared as a full path string.
juce::String currentWorkingFolder()
{
    return juce::File::getCurrentWorkingDirectory().getFullPathName();
}
} // namespace

TEST (Persistence, FirstStartWithoutFolderTakesDefaultsAndCreatesTheFolderAtExit)
{
    TempFolder temp;
    const Persistence persistence (appFolderIn (temp));
    // The folder must be absent at the start, or the later check could not show that saving
    // created it.
    ASSERT_FALSE (persistence.getFolder().exists());

    juce::PropertySet properties;
    // With no file present, loading still sets both keys. "save" exists with an empty value, which
    // the "unset" fallback below tells apart from an absent key.
    persistence.loadProperties (properties);
    EXPECT_EQ (properties.getValue ("open"), currentWorkingFolder());
    EXPECT_TRUE (properties.containsKey ("save"));
    EXPECT_EQ (properties.getValue ("save", "unset"), "");

    persistence.saveProperties (properties);

    const auto file = appFolderIn (temp).getChildFile ("VelmarProperties.xml");
    ASSERT_TRUE (file.existsAsFile());

    // The document keeps the keys in the order they were first set, under the root "prop".
    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "prop");
    // Exactly two children, so loading defaults adds no keys beyond these two.
    ASSERT_EQ (document->getNumChildElements(), 2);
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("name"), "open");
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("val"), currentWorkingFolder());
    EXPECT_EQ (document->getChildElement (1)->getStringAttribute ("name"), "save");

    const auto text = file.loadFileAsString();
    // Checked on the raw text, because parsing hides the declaration and its CRLF line end.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
}

// One stored file's text and what the file written back after a load and save round trip must
// hold.
struct StoredPropertiesCase
{
    const char* name;
    const char* fileText;
    const char* expectedOpen; // null: the working directory
    const char* expectedSave;
    const char* expectedExtra; // null: no "extra" key
};

class StoredProperties : public ::testing::TestWithParam<StoredPropertiesCase>
{};

TEST_P (StoredProperties, AreReadAndWrittenBackWellFormed)
{
    const auto& c = GetParam();
    TempFolder temp;
    // The temporary folder itself already exists, so the properties file can be written straight
    // into it.
    const Persistence persistence (temp.get());
    ASSERT_TRUE (persistence.getPropertiesFile().replaceWithText (c.fileText));

    juce::PropertySet properties;
    persistence.loadProperties (properties);
    // A load followed at once by a save, with no edits between; this round trip alone must turn
    // any stored text into a well-formed file.
    persistence.saveProperties (properties);

    // Whatever was read, the file left behind is well-formed and holds what was in memory.
    const auto written = readProperties (persistence.getPropertiesFile());
    EXPECT_EQ (written["open"], c.expectedOpen != nullptr ? juce::String (c.expectedOpen) : currentWorkingFolder());
    EXPECT_EQ (written["save"], c.expectedSave);
    // Checked apart from the value, since a missing key and an empty value both read as an empty
    // string.
    EXPECT_EQ (written.getAllKeys().contains ("extra"), c.expectedExtra != nullptr);

    if (c.expectedExtra != nullptr)
    {
        EXPECT_EQ (written["extra"], c.expectedExtra);
    }
}

// A cut-short file and an empty file both fall back to defaults. A root other than "prop" is still
// read, and its unknown key survives the round trip. A VALUE without a val attribute is dropped,
// while an empty val is kept as "".
INSTANTIATE_TEST_SUITE_P (
    Persistence, StoredProperties,
    ::testing::Values (
        StoredPropertiesCase { "Malformed", "<prop><VALUE name=\"open\" val=", nullptr, "", nullptr },
        StoredPropertiesCase { "Empty", "", nullptr, "", nullptr },
        StoredPropertiesCase { "OtherRootNameKeepsUnknownKeys",
                               "<settings><VALUE name=\"open\" val=\"/music\"/><VALUE name=\"save\" val=\"/renders\"/>"
                               "<VALUE name=\"extra\" val=\"kept\"/></settings>",
                               "/music", "/renders", "kept" },
        StoredPropertiesCase { "EntryWithoutValueIsDropped",
                               "<prop><VALUE name=\"open\" val=\"/music\"/><VALUE name=\"save\" val=\"\"/>"
                               "<VALUE name=\"extra\"/></prop>",
                               "/music", "", nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

struct FolderMemoryCase
{
    const char* name;
    const char* saveBefore;
    const char* expectedSaveAfterOpen;
};

class FolderMemory : public ::testing::TestWithParam<FolderMemoryCase>
{};

// The folders are never created. Each call gets a file inside one and stores that file's parent
// path, so voice.wav in /tmp/velmar-f sets "open" to /tmp/velmar-f.
TEST_P (FolderMemory, OpeningFromFThenSavingToGMovesOnlyTheSaveFolder)
{
    const auto& c = GetParam();
    const juce::File folderF ("/tmp/velmar-f"), folderG ("/tmp/velmar-g");

    juce::PropertySet properties;
    properties.setValue ("open", "/somewhere");
    properties.setValue ("save", c.saveBefore);

    // Besides "open", this fills "save" only while "save" is empty; a save folder already chosen
    // stays.
    Persistence::rememberOpenedFolder (properties, folderF.getChildFile ("voice.wav"));
    EXPECT_EQ (properties.getValue ("open"), folderF.getFullPathName());
    EXPECT_EQ (properties.getValue ("save"), c.expectedSaveAfterOpen);

    // Only "save" moves; the opened folder remains /tmp/velmar-f.
    Persistence::rememberSaveFolder (properties, folderG.getChildFile ("out.wav"));
    EXPECT_EQ (properties.getValue ("open"), folderF.getFullPathName());
    EXPECT_EQ (properties.getValue ("save"), folderG.getFullPathName());
}

INSTANTIATE_TEST_SUITE_P (Persistence, FolderMemory,
                          ::testing::Values (FolderMemoryCase { "EmptySaveFollowsTheOpenedFolder", "", "/tmp/velmar-f" },
                                             FolderMemoryCase { "ChosenSaveFolderStays", "/tmp/velmar-h",
                                                                "/tmp/velmar-h" }),
                          [] (const auto& info) { return std::string (info.param.name); });

class DeviceSettings : public ::testing::Test
{
protected:
    // Gives the manager the helper's devices, firstDevice and secondDevice, to open in place of
    // the system's.
    static void installSilentDevices (juce::AudioDeviceManager& deviceManager)
    {
        deviceManager.addAudioDeviceType (std::make_unique<SilentDeviceType>());
    }

    TempFolder temp;
    // Each test gets its own Persistence over an application folder that does not exist yet.
    Persistence persistence { appFolderIn (temp) };
};

TEST_F (DeviceSettings, DefaultDeviceWritesNothing)
{
    juce::AudioDeviceManager deviceManager;
    installSilentDevices (deviceManager);
    // No inputs, two outputs, the stored setup (null with no file) and fallback to a default
    // device. An empty string means the manager opened a device.
    ASSERT_EQ (deviceManager.initialise (0, 2, persistence.loadDeviceSettings().get(), true), "");

    persistence.saveDeviceSettings (deviceManager);

    // Nothing was chosen, so the default setup leaves no file behind.
    EXPECT_FALSE (persistence.getSettingsFile().exists());
}

TEST_F (DeviceSettings, ChosenDeviceIsWrittenAndOpenedAtTheNextStart)
{
    {
        // Scoped so that this manager is destroyed before the one for the next start opens a
        // device.
        juce::AudioDeviceManager deviceManager;
        installSilentDevices (deviceManager);
        ASSERT_EQ (deviceManager.initialise (0, 2, nullptr, true), "");

        auto setup = deviceManager.getAudioDeviceSetup();
        setup.outputDeviceName = SilentDeviceType::secondDevice;
        ASSERT_EQ (deviceManager.setAudioDeviceSetup (setup, true), "");

        persistence.saveDeviceSettings (deviceManager);
    }

    const auto saved = persistence.loadDeviceSettings();
    ASSERT_NE (saved, nullptr);
    // The root tag of the manager's own state XML, so the file can go straight back into
    // initialise.
    EXPECT_EQ (saved->getTagName(), "DEVICESETUP");

    juce::AudioDeviceManager nextStart;
    installSilentDevices (nextStart);
    ASSERT_EQ (nextStart.initialise (0, 2, saved.get(), true), "");
    ASSERT_NE (nextStart.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (nextStart.getCurrentAudioDevice()->getName(), SilentDeviceType::secondDevice);

    // A setup restored from the file counts as chosen, so the next save writes it again.
    ASSERT_TRUE (persistence.getSettingsFile().deleteFile());
    persistence.saveDeviceSettings (nextStart);
    EXPECT_TRUE (persistence.getSettingsFile().existsAsFile());
}

class UnreadableSettingsFile : public DeviceSettings, public ::testing::WithParamInterface<const char*>
{};

TEST_P (UnreadableSettingsFile, OpensTheDefaultDevice)
{
    // The application folder is nested and does not exist yet, so it must be made before the file
    // can be written into it.
    ASSERT_TRUE (persistence.getFolder().createDirectory());
    ASSERT_TRUE (persistence.getSettingsFile().replaceWithText (GetParam()));

    const auto saved = persistence.loadDeviceSettings();
    EXPECT_EQ (saved, nullptr);

    juce::AudioDeviceManager deviceManager;
    installSilentDevices (deviceManager);
    ASSERT_EQ (deviceManager.initialise (0, 2, saved.get(), true), "");
    ASSERT_NE (deviceManager.getCurrentAudioDevice(), nullptr);
    // With no stored setup, the default chosen is the first of the helper's devices.
    EXPECT_EQ (deviceManager.getCurrentAudioDevice()->getName(), SilentDeviceType::firstDevice);
}

// An empty file, text that is not XML, and XML whose MIDIINPUT element is never closed.
INSTANTIATE_TEST_SUITE_P (DeviceSettings, UnreadableSettingsFile,
                          ::testing::Values ("", "not xml", "<DEVICESETUP><MIDIINPUT></DEVICESETUP>"));
