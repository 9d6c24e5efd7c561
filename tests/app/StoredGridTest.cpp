#include "ContentFixture.h"
#include "FileFingerprint.h"
#include "SessionFile.h"
#include "analysis/MusicSignals.h"
#include "helpers/WavFiles.h"

// The music's analysis and a grid set by hand kept with the file's session, through the real main
// content: a file opened again takes them without analysing, and a damaged one is analysed again.
// The song is a generated 120 BPM pulse in 4/4.

class StoredGridTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        ASSERT_TRUE (WavFiles::write (song, MusicSignals::pulse (2, rate, 20.0, 120.0, 4), rate));
        ASSERT_TRUE (loadFile (song));
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return content->getMusic().getGrid().has_value(); }, 120000));
    }

    // Quits (which stores the session) and opens the song again in a new window.
    void reopen()
    {
        content = nullptr;
        content = std::make_unique<MainContentComponent> (temp.get());
        ASSERT_TRUE (loadFile (song));
    }

    juce::File storedSessionFile() const
    {
        return temp.get().getChildFile ("Sessions").getChildFile (FileFingerprint::of (song) + SessionFile::extension);
    }

    static constexpr double rate = 48000.0;
    juce::File song = temp / "pulse.wav";
};

TEST_F (StoredGridTest, AFileOpenedAgainTakesItsAnalysisAndHandMadeGridWithoutAnalysing)
{
    const auto found = *content->getMusic().getAnalysis();
    ASSERT_TRUE (content->getCommandManager().invokeDirectly (GridPanel::halveTempoCommand, false));
    const auto handMade = *content->getMusic().getGrid();
    ASSERT_NEAR (handMade.getBpm(), found.bpm.value_or (0.0) / 2.0, 1.0) << "the correction by hand";

    reopen();
    auto& music = content->getMusic();
    EXPECT_FALSE (music.isAnalysing()) << "no analysis runs for a file analysed before";
    ASSERT_TRUE (music.getAnalysis().has_value());
    EXPECT_EQ (music.getAnalysis()->key, found.key);
    ASSERT_EQ (music.getAnalysis()->beats.size(), found.beats.size());
    // Kept to the microsecond, as the session keeps times.
    EXPECT_NEAR (music.getAnalysis()->beats.back(), found.beats.back(), 1e-6);
    ASSERT_TRUE (music.getGrid().has_value());
    EXPECT_EQ (music.getGrid()->getBeats().size(), handMade.getBeats().size()) << "the grid as set by hand";
    EXPECT_NEAR (music.getGrid()->getBpm(), handMade.getBpm(), 1e-3);
}

TEST_F (StoredGridTest, ADamagedStoredAnalysisIsDoneAgain)
{
    const auto found = *content->getMusic().getAnalysis();
    content = nullptr;

    // A beat before the file's start, as a garbled disk or a hand's edit may leave it.
    auto text = storedSessionFile().loadFileAsString();
    ASSERT_TRUE (text.contains ("\"beats\": [")) << text.substring (0, 2000);
    ASSERT_TRUE (storedSessionFile().replaceWithText (text.replace ("\"beats\": [", "\"beats\": [-1, ")));

    content = std::make_unique<MainContentComponent> (temp.get());
    ASSERT_TRUE (loadFile (song));
    auto& music = content->getMusic();
    EXPECT_TRUE (music.isAnalysing());
    EXPECT_EQ (content->getOverview().getOverlay().getNotice(), "") << "nothing to tell: it is only done again";
    ASSERT_TRUE (MessageLoop::waitUntil ([&music] { return music.getGrid().has_value(); }, 120000));
    // The same analysis as the first time: the analyser is deterministic.
    EXPECT_EQ (music.getAnalysis()->beats, found.beats);
}
