#include "FileReplacement.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

// A process killed while it wrote (a render, a stored session) leaves its hidden temporary beside
// the target for ever. The next write into that folder removes such leftovers: only names of the
// temporaries Velmar makes, with the target's extension, that have stood unchanged for an hour, so
// that a write still under way in another Velmar, or a user's own file, is never taken.

namespace
{
struct LeftoverCase
{
    const char* name;
    double hoursOld;
    bool removed;
};

class Leftover : public ::testing::TestWithParam<LeftoverCase>
{};

TEST_P (Leftover, IsRemovedByTheNextWriteOnlyWhenItIsVelmarsAndOld)
{
    const auto& row = GetParam();
    TempFolder temp;
    const auto leftover = temp / row.name;
    ASSERT_TRUE (leftover.replaceWithText ("what a killed render wrote"));
    ASSERT_TRUE (
        leftover.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (row.hoursOld)));

    FileReplacement replacement (temp / "take.wav");
    auto opened = juce::Result::ok();
    ASSERT_NE (replacement.createStream (opened), nullptr) << opened.getErrorMessage();
    ASSERT_TRUE (replacement.commit().wasOk());

    EXPECT_EQ (leftover.existsAsFile(), ! row.removed);
    EXPECT_TRUE ((temp / "take.wav").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Names, Leftover,
                          ::testing::Values (LeftoverCase { ".take_temp1a2b3c4d.wav", 2.0, true },
                                             // The framework's temporary files, which wrote renders before, name it so.
                                             LeftoverCase { ".song_tempf00d.wav", 30.0, true },
                                             // A write that may be under way in another Velmar.
                                             LeftoverCase { ".take_temp1a2b3c4d.wav", 0.5, false },
                                             // Swept when something of that kind is next written there.
                                             LeftoverCase { ".take_temp1a2b3c4d.flac", 2.0, false },
                                             // Not names Velmar gives.
                                             LeftoverCase { "take_temp1a2b3c4d.wav", 2.0, false },
                                             LeftoverCase { ".take_temporary.wav", 2.0, false },
                                             LeftoverCase { ".take.wav", 2.0, false }),
                          [] (const auto& info)
                          { return std::to_string (info.index) + "_" + (info.param.removed ? "Removed" : "Kept"); });
} // namespace
