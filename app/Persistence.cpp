/*
 * Reads and writes the device settings and the properties as XML files in one folder. A missing or
 * unreadable file turns into null or into defaults, and the folder is created on the first write.
 */
#include "Persistence.h"

#include "SettingsFileReader.h"

Persistence::Persistence (juce::File folderToUse)
    : folder (std::move (folderToUse))
{
}

juce::File Persistence::defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Skelwick")
        .getChildFile ("Velmar");
}

std::unique_ptr<juce::XmlElement> Persistence::loadDeviceSettings() const
{
    return SettingsFileReader::read (getSettingsFile());
}

void Persistence::saveDeviceSettings (const juce::AudioDeviceManager& deviceManager) const
{
    // createStateXml gives null for a device manager holding no state, and then the existing file
    // is left as it is.
    if (auto state = deviceManager.createStateXml())
        writeDocument (*state, getSettingsFile());
}

void Persistence::loadProperties (juce::PropertySet& properties) const
{
    if (auto document = SettingsFileReader::read (getPropertiesFile()))
    {
        properties.restoreFromXml (*document);
        return;
    }

    // Reached only when the file is missing or unreadable; a readable file restores its values as
    // stored.
    properties.setValue (openFolderKey, juce::File::getCurrentWorkingDirectory().getFullPathName());
    properties.setValue (saveFolderKey, juce::String());
}

void Persistence::saveProperties (const juce::PropertySet& properties) const
{
    if (auto document = properties.createXml ("prop"))
        writeDocument (*document, getPropertiesFile());
}

void Persistence::rememberOpenedFolder (juce::PropertySet& properties, const juce::File& openedFile)
{
    const auto openedFolder = openedFile.getParentDirectory().getFullPathName();
    properties.setValue (openFolderKey, openedFolder);

    // The save folder follows the first opened folder only while it is empty. Once it is set, by
    // this call or by rememberSaveFolder, opening elsewhere leaves it alone.
    if (properties.getValue (saveFolderKey, {}).isEmpty())
        properties.setValue (saveFolderKey, openedFolder);
}

void Persistence::rememberSaveFolder (juce::PropertySet& properties, const juce::File& savedFile)
{
    properties.setValue (saveFolderKey, savedFile.getParentDirectory().getFullPathName());
}

void Persistence::writeDocument (const juce::XmlElement& document, const juce::File& file) const
{
    // A folder or file that cannot be written loses only this run's state; nothing to tell the user.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return;

    document.writeTo (file, juce::XmlElement::TextFormat());
}
