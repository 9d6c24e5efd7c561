#include "SettingsFileReader.h"

#include <iostream>

namespace
{
constexpr const char* tooLarge = "is larger than any settings file";

// Every element starts with a '<' followed by a name, so their number bounds the nesting the
// parser can reach, whatever it makes of the rest (comments, quotes, misplaced closing tags or
// '&' references that it parses as markup). Counting them needs no agreement with its rules.
int countElementStarts (const juce::String& text)
{
    int count = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        auto next = p + 1;

        while (juce::CharacterFunctions::isWhitespace (*next))
            ++next;

        if (*next != '/' && *next != '!' && *next != '?' && *next != 0)
            ++count;
    }

    return count;
}

// A document type declaration makes the parser expand entities, read other files and parse
// entity text as markup; the program never writes one.
bool declaresDocumentType (const juce::String& text)
{
    return text.contains ("<!DOCTYPE");
}

// The program writes one processing instruction, the XML declaration that opens the file. The
// parser loops for ever on one followed by text inside an element ("<a><?x?>b</a>": it skips the
// instruction as white space, then goes back before it to read the text).
bool hasInstructionsBeyondTheDeclaration (const juce::String& text)
{
    const auto declaration = text.indexOf ("<?");

    if (declaration < 0)
        return false;

    return text.substring (0, declaration).containsNonWhitespaceChars() || text.indexOf (declaration + 2, "<?") >= 0;
}

// The program writes only the short references "&amp;", "&lt;", "&#13;" and the like. The parser
// looks for the ';' of every '&' through the rest of the text, so many unterminated ones would
// cost time in the square of the file's size.
bool hasOnlyShortReferences (const juce::String& text)
{
    constexpr int longestName = 10;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '&')
            continue;

        int length = 0;

        while (length <= longestName
               && (juce::CharacterFunctions::isLetterOrDigit (p[length + 1]) || p[length + 1] == '#'))
            ++length;

        if (length == 0 || length > longestName || p[length + 1] != ';')
            return false;
    }

    return true;
}

juce::File asideName (const juce::File& file)
{
    return file.getParentDirectory().getNonexistentChildFile (file.getFileName(), SettingsFileReader::damagedSuffix,
                                                              false);
}
} // namespace

std::unique_ptr<juce::XmlElement> SettingsFileReader::parse (const juce::String& text, juce::String& problem)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxBytes)
        problem = tooLarge;
    else if (countElementStarts (text) > maxElements)
        problem = "holds more elements than any settings file";
    else if (declaresDocumentType (text))
        problem = "has a document type declaration";
    else if (hasInstructionsBeyondTheDeclaration (text))
        problem = "has a processing instruction inside";
    else if (! hasOnlyShortReferences (text))
        problem = "has a malformed '&' reference";
    else if (auto document = juce::XmlDocument (text).getDocumentElement())
        return document;
    else
        problem = "is not well-formed XML";

    return nullptr;
}

std::unique_ptr<juce::XmlElement> SettingsFileReader::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::String problem;
    std::unique_ptr<juce::XmlElement> document;

    // The size is checked before reading, so a huge file is never loaded into memory.
    if (file.getSize() > maxBytes)
        problem = tooLarge;
    else
        document = parse (file.loadFileAsString(), problem);

    if (document != nullptr)
        return document;

    const auto aside = asideName (file);
    const auto kept = file.moveFileTo (aside);
    std::cerr << "Velmar: " << file.getFullPathName() << " " << problem << "; using the defaults"
              << (kept ? " (the file is kept as " + aside.getFileName() + ")"
                       : juce::String (" (it could not be renamed)"))
              << std::endl;
    return nullptr;
}
