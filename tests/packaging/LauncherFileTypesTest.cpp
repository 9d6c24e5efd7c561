/*
 * Checks the launcher entry's MimeType list in both directions against the registered audio
 * formats, using the shared MIME database's aliases and "*.extension" globs. SetUp fills the alias
 * map, two glob maps (extension to types, type to extensions) and the list of launcher types, then
 * registers the formats; when globs2 is missing it skips every test. Every type is mapped through
 * its alias before it is compared, so a launcher entry that lists an alias counts the same as one
 * that lists the canonical name.
 */
#include <gtest/gtest.h>

#include "ReadableFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <set>

// The launcher entry's MimeType list against the formats Velmar reads, through the shared MIME
// database with which a file manager decides whether "Open with Velmar" is offered for a file.

namespace
{
const juce::File mimeDatabase ("/usr/share/mime");

class LauncherFileTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! mimeDatabase.getChildFile ("globs2").existsAsFile())
            GTEST_SKIP() << "the shared MIME database (shared-mime-info) is not installed";

        readAliases();
        readGlobs();
        readLauncher();
        ReadableFormats::registerAll (formats);
    }

    // Lines "alias canonical".
    void readAliases()
    {
        juce::StringArray lines;
        mimeDatabase.getChildFile ("aliases").readLines (lines);

        // Malformed lines, those not made of exactly two space-separated words, are ignored.
        for (const auto& line : lines)
            if (const auto parts = juce::StringArray::fromTokens (line, " ", ""); parts.size() == 2)
                canonicalOf[parts[0]] = parts[1];
    }

    // Lines "weight:type:glob"; only plain "*.extension" globs decide by extension.
    void readGlobs()
    {
        juce::StringArray lines;
        mimeDatabase.getChildFile ("globs2").readLines (lines);

        for (const auto& line : lines)
        {
            const auto parts = juce::StringArray::fromTokens (line, ":", "");

            // Skips comments, lines with fewer than three fields, and globs that do not start with
            // "*.".
            if (line.startsWith ("#") || parts.size() < 3 || ! parts[2].startsWith ("*."))
                continue;

            // For "50:audio/flac:*.flac" this keeps ".flac": dropping only the star leaves the
            // dot, which is the form getFileExtensions gives.
            const auto extension = parts[2].substring (1).toLowerCase();

            // A glob such as "*.[ch]" names no single extension, so it is left out of both maps.
            if (! extension.containsAnyOf ("*?["))
            {
                typesOfExtension[extension].insert (parts[1]);
                extensionsOfType[parts[1]].insert (extension);
            }
        }
    }

    void readLauncher()
    {
        juce::StringArray lines;
        juce::File (VELMAR_LAUNCHER_ENTRY).readLines (lines);

        for (const auto& line : lines)
            if (line.startsWith ("MimeType="))
                for (const auto& type :
                     juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("=", false, false), ";", ""))
                    if (type.isNotEmpty())
                        launcherTypes.push_back (type);
    }

    juce::String canonical (const juce::String& type) const
    {
        const auto alias = canonicalOf.find (type);
        // A type with no alias entry is already its own canonical name.
        return alias == canonicalOf.end() ? type : alias->second;
    }

    bool formatsRead (const juce::String& extension)
    {
        // The extension is matched without regard to case.
        for (auto* format : formats)
            if (format->getFileExtensions().contains (extension, true))
                return true;

        return false;
    }

    std::map<juce::String, juce::String> canonicalOf;
    std::map<juce::String, std::set<juce::String>> typesOfExtension, extensionsOfType;
    std::vector<juce::String> launcherTypes;
    juce::AudioFormatManager formats;
};

TEST_F (LauncherFileTypes, OfferVelmarForEveryExtensionItReads)
{
    std::set<juce::String> offered;
    for (const auto& type : launcherTypes)
        offered.insert (canonical (type));

    ASSERT_FALSE (offered.empty()) << "the launcher lists no MIME types";

    // Walks every extension of every registered format, so a format with several extensions must
    // be covered for each one the database knows.
    for (auto* format : formats)
        for (const auto& extension : format->getFileExtensions())
        {
            // An extension the database does not know (".bwf") is matched by content, as WAV.
            const auto known = typesOfExtension.find (extension.toLowerCase());

            if (known == typesOfExtension.end())
                continue;

            // Any one of the types the database gives the extension is enough, once it is mapped
            // through its alias.
            const auto isOffered = std::any_of (known->second.begin(), known->second.end(),
                                                [&] (const auto& type) { return offered.count (canonical (type)) > 0; });
            EXPECT_TRUE (isOffered) << format->getFormatName() << ": no launcher type covers " << extension;
        }
}

TEST_F (LauncherFileTypes, NameOnlyTypesItCanOpen)
{
    for (const auto& type : launcherTypes)
    {
        // A launcher type that no extension glob names cannot be checked for readability, so it
        // fails on its own.
        const auto extensions = extensionsOfType.find (canonical (type));

        if (extensions == extensionsOfType.end())
        {
            ADD_FAILURE() << type << " is no type the MIME database knows by extension";
            continue;
        }

        const auto readable = std::any_of (extensions->second.begin(), extensions->second.end(),
                                           [&] (const auto& extension) { return formatsRead (extension); });
        EXPECT_TRUE (readable) << type << " names files that Velmar cannot read";
    }
}
} // namespace
