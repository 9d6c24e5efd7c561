#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
// The longest file name (in bytes) that Linux file systems take.
constexpr size_t longestFileName = 255;
constexpr const char* temporaryMark = "_temp";
constexpr int randomHexDigits = 8;

// ".NAME_temp1a2b3c4d.ext", NAME cut (at a character) so that the whole fits longestFileName.
juce::File temporaryBeside (const juce::File& target)
{
    const auto extension = target.getFileExtension();
    const auto hex = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', randomHexDigits);
    const auto room = longestFileName - 1 - std::strlen (temporaryMark) - (size_t) randomHexDigits
                      - extension.getNumBytesAsUTF8();
    auto stem = target.getFileNameWithoutExtension();

    while (stem.getNumBytesAsUTF8() > room && stem.isNotEmpty())
        stem = stem.dropLastCharacters (1);

    return target.getSiblingFile ("." + stem + temporaryMark + hex + extension);
}

// Whether a name is one that temporaryBeside (or the framework's TemporaryFile, which wrote
// before it) gives for a target with this extension.
bool isTemporaryName (const juce::String& name, const juce::String& extension)
{
    if (! name.startsWithChar ('.') || ! name.endsWith (extension))
        return false;

    const auto stem = name.dropLastCharacters (extension.length());
    const auto mark = stem.lastIndexOf (temporaryMark);
    const auto hex = stem.substring (mark + (int) std::strlen (temporaryMark));

    return mark > 0 && hex.isNotEmpty() && hex.length() <= randomHexDigits && hex.containsOnly ("0123456789abcdef");
}

void sweepLeftovers (const juce::File& folder, const juce::String& extension)
{
    // Once per folder and extension in a process: a store that writes every second must not list
    // its folder every second.
    static std::mutex sweptLock;
    static std::set<juce::String> swept;

    {
        const std::lock_guard<std::mutex> lock (sweptLock);

        if (! swept.insert (folder.getFullPathName() + "/*" + extension).second)
            return;
    }

    const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (FileReplacement::leftoverAgeMs);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + extension, juce::File::findFiles))
        if (isTemporaryName (entry.getFile().getFileName(), extension) && entry.getModificationTime() < oldest)
            entry.getFile().deleteFile();
}
} // namespace

FileReplacement::FileReplacement (const juce::File& targetFile)
    : target (targetFile),
      temporary (temporaryBeside (targetFile)),
      outcome (std::make_shared<juce::Result> (juce::Result::ok()))
{
    if (target.getParentDirectory().isDirectory())
        sweepLeftovers (target.getParentDirectory(), target.getFileExtension());
}

FileReplacement::~FileReplacement()
{
    if (! committed)
        temporary.deleteFile();
}

std::unique_ptr<CheckedFileStream> FileReplacement::createStream (juce::Result& result)
{
    auto stream = std::make_unique<CheckedFileStream> (temporary, outcome);
    result = *outcome;
    return stream->openedOk() ? std::move (stream) : nullptr;
}

juce::Result FileReplacement::commit()
{
    if (outcome->failed())
        return *outcome;

    if (! temporary.existsAsFile())
        return juce::Result::fail ("was not written");

    // rename() replaces the target in one step (the framework's move deletes it first); the
    // temporary is already synced.
    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail (juce::String ("cannot be replaced: ") + juce::String (std::strerror (errno)));

    committed = true;
    return juce::Result::ok();
}
