#include "helpers/ProcessRun.h"
#include "helpers/SmallDisk.h"
#include "helpers/ToneFiles.h"

#include <gtest/gtest.h>

// velmar-render on a disk that runs full, early in the render or in its last writes: it says
// why, exits 1 and leaves no file, in every output format. (It used to exit 0 with a file cut
// short: an Ogg stream ending mid-page, a WAV header declaring frames it did not hold.)

namespace
{
struct FullDiskCase
{
    const char* extension;
    bool fullInTheLastWrites; // else full a quarter of the way in
};

class FullDiskRender : public ::testing::TestWithParam<FullDiskCase>
{};

// What the last few writes of a render add: more than a page of the disk, less than any file.
constexpr juce::int64 lastWrites = 6000;

ProcessRun::Result render (const juce::File& input, const juce::File& output)
{
    return ProcessRun::run ({ VELMAR_RENDER_PATH, input.getFullPathName(), output.getFullPathName() });
}
} // namespace

TEST_P (FullDiskRender, SaysWhyExitsOneAndLeavesNoFile)
{
    const auto& row = GetParam();
    TempFolder temp;
    // Ogg needs longer to outgrow a page or two of the disk.
    const auto input = ToneFiles::write (temp / "in.wav", 2, 44100.0,
                                         { { 441.0, juce::String (row.extension) == ".ogg" ? 8.0 : 2.0 } });
    const auto reference = temp.get().getChildFile (juce::String ("whole") + row.extension);
    ASSERT_EQ (render (input, reference).exitCode, 0);
    const auto size = reference.getSize();

    SmallDisk disk;

    if (! disk.mounted())
        GTEST_SKIP() << disk.refusal();

    disk.leaveFree (row.fullInTheLastWrites ? size - lastWrites : size / 4);
    const auto output = disk.get().getChildFile (juce::String ("out") + row.extension);
    const auto run = render (input, output);

    EXPECT_EQ (run.exitCode, 1) << run.text;
    EXPECT_TRUE (run.text.contains ("writing failed (is the disk full?)")) << run.text;
    EXPECT_TRUE (disk.filesBesidesTheFill().isEmpty())
        << "neither the output nor its temporary stays: " << disk.filesBesidesTheFill().joinIntoString (", ");
}

INSTANTIATE_TEST_SUITE_P (EveryFormat, FullDiskRender,
                          ::testing::Values (FullDiskCase { ".wav", false }, FullDiskCase { ".wav", true },
                                             FullDiskCase { ".aiff", false }, FullDiskCase { ".aiff", true },
                                             FullDiskCase { ".flac", false }, FullDiskCase { ".flac", true },
                                             FullDiskCase { ".ogg", false }, FullDiskCase { ".ogg", true }),
                          [] (const auto& info)
                          {
    return juce::String (info.param.extension).substring (1).toStdString()
           + (info.param.fullInTheLastWrites ? "FullInTheLastWrites" : "FullEarly");
});
