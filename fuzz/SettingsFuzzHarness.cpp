/*
 * Parses the fuzz text with SettingsFileReader::parse and restores a PropertySet from it. It
 * writes that set back as XML under the tag prop and parses the written text again. Returns the
 * first broken rule, or an empty string.
 */
#include "SettingsFuzzHarness.h"

#include "SettingsFileReader.h"

std::string runSettingsFuzzInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) size);
    juce::String problem;
    const auto document = SettingsFileReader::parse (text, problem);

    if (document == nullptr)
        return problem.isEmpty() ? "a refused file gives no reason" : "";

    juce::PropertySet properties;
    properties.restoreFromXml (*document);
    const auto written = properties.createXml ("prop")->toString();

    juce::String problemAgain;
    const auto reread = SettingsFileReader::parse (written, problemAgain);

    if (reread == nullptr)
        return "the program's own properties file is refused (" + problemAgain.toStdString()
               + "): " + written.substring (0, 200).toStdString();

    juce::PropertySet restored;
    restored.restoreFromXml (*reread);

    // The properties are compared, not the texts, so formatting may differ between the two.
    if (restored.getAllProperties() != properties.getAllProperties())
        return "the properties change on a second start";

    return {};
}
