#pragma once

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

// A tmpfs of a few megabytes mounted on a fresh folder, which a test fills to leave as much room
// as it wants: a disk that runs full where the test says. Mounting needs root (the suite runs as
// root in CI); where it is refused, mounted() is false and refusal() says why, for the skip.
// Unmounted (lazily, so a child still holding a file cannot keep it) when the test ends.
class SmallDisk
{
public:
    explicit SmallDisk (int megabytes = 2)
    {
        const auto options = "size=" + std::to_string (megabytes) + "m";

        if (::mount ("tmpfs", folder.get().getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())
            == 0)
            isMounted = true;
        else
            refusedBecause = std::strerror (errno);
    }

    ~SmallDisk()
    {
        if (isMounted)
            ::umount2 (folder.get().getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool mounted() const noexcept { return isMounted; }
    std::string refusal() const { return "cannot mount a small tmpfs here (" + refusedBecause + ")"; }

    const juce::File& get() const { return folder.get(); }
    juce::File operator/ (const char* name) const { return folder / name; }

    juce::int64 available() const
    {
        struct statvfs info
        {};
        ::statvfs (folder.get().getFullPathName().toRawUTF8(), &info);
        return (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
    }

    // Fills the disk with one file so that about `bytes` stay free (to the 4 KB page).
    void leaveFree (juce::int64 bytes)
    {
        const auto fill = available() - bytes;
        ASSERT_GT (fill, 0) << "the disk is smaller than the test needs";
        juce::FileOutputStream stream (folder / "fill");
        stream.writeRepeatedByte (0, (size_t) fill);
    }

    // The files a test did not put there itself (the fill is the disk's own).
    juce::StringArray filesBesidesTheFill() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder.get(), false, "*", juce::File::findFiles))
            if (entry.getFile().getFileName() != "fill")
                names.add (entry.getFile().getFileName());

        return names;
    }

private:
    TempFolder folder;
    bool isMounted = false;
    std::string refusedBecause;

    JUCE_DECLARE_NON_COPYABLE (SmallDisk)
};
