#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// test ends (also when it fails), so tests never touch the user's own files.
class TempFolder
{
public:
    // The process id in the name: test programs run in parallel (ctest -j), and two of them
    // could otherwise pick the same free name at once and delete each other's folder.
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("velmar-test-" + juce::String ((int) getpid()), {}, false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const { return folder; }
    juce::File operator/ (const char* name) const { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};
