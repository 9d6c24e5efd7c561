#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the program's own settings files so that no content can stop it from starting. The
// framework's XML parser recurses once per nested element and expands document type entities,
// so a damaged or hostile file could overflow the stack at every start; such a file is refused
// before it is parsed, renamed aside for the user to inspect, and the caller takes its defaults.
namespace SettingsFileReader
{
// Far beyond anything the program writes (a few hundred bytes, a handful of elements, paths of at
// most a few KB); small enough that the parser's rescans of a damaged file stay cheap.
constexpr int maxBytes = 256 * 1024;
constexpr int maxElements = 1000;

// The suffix a refused file is renamed to ("VelmarSettings.xml.damaged"; an older refused
// file is kept, the newer one then takes a numbered name).
constexpr const char* damagedSuffix = ".damaged";

// Parses the text of a settings file, or returns null with `problem` set to a short phrase
// ("holds more elements than any settings file", "is not well-formed XML") when it is not a document the program could
// have written. No input makes this recurse beyond maxElements levels.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& problem);

// The document in the file; null when there is no file, or when the file cannot be read as
// a settings document: that one is renamed aside and a one-line note goes to stderr.
std::unique_ptr<juce::XmlElement> read (const juce::File& file);
} // namespace SettingsFileReader
