#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The two files that survive a restart: the audio device state ("VelmarSettings.xml") and the
// folders the file dialogs last used ("VelmarProperties.xml"). Both live in one folder, which is
// the user's application data folder unless a caller (a test) names another one.
// Message thread only. A missing file reads as "no file"; a damaged one too, after it is renamed
// aside with a note on stderr (SettingsFileReader). Folders or files that cannot be written are
// skipped silently, so persistence never stops the program.
class Persistence
{
public:
    static constexpr const char* settingsFileName = "VelmarSettings.xml";
    static constexpr const char* propertiesFileName = "VelmarProperties.xml";
    static constexpr const char* openFolderKey = "open";
    static constexpr const char* saveFolderKey = "save";

    explicit Persistence (juce::File folderToUse = defaultFolder());

    // <user application data>/Skelwick/Velmar
    static juce::File defaultFolder();

    juce::File getFolder() const { return folder; }
    juce::File getSettingsFile() const { return folder.getChildFile (settingsFileName); }
    juce::File getPropertiesFile() const { return folder.getChildFile (propertiesFileName); }

    // The saved device state to hand to the device manager, or null when there is none.
    std::unique_ptr<juce::XmlElement> loadDeviceSettings() const;

    // Writes the device manager's state, but only when it holds one (a setup restored at start
    // or chosen in the settings window); a device left on its defaults writes nothing.
    void saveDeviceSettings (const juce::AudioDeviceManager& deviceManager) const;

    // Fills the property set from the file, or, without a readable file, with the defaults:
    // "open" = the working directory, "save" = "".
    void loadProperties (juce::PropertySet& properties) const;
    void saveProperties (const juce::PropertySet& properties) const;

    // A folder chosen or opened in a dialog becomes the start folder of the dialogs of that kind.
    static void rememberOpenedFolder (juce::PropertySet& properties, const juce::File& openedFile);
    static void rememberSaveFolder (juce::PropertySet& properties, const juce::File& savedFile);

private:
    void writeDocument (const juce::XmlElement& document, const juce::File& file) const;

    juce::File folder;
};
