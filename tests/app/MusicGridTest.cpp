#include "ContentFixture.h"
#include "analysis/MusicSignals.h"
#include "helpers/WavFiles.h"
#include "ui/SliderDriver.h"

// The musical grid in the window once the analysis of a loaded song has found it: the ruler over
// the overview, the song's tempo beside the speed and a tempo typed into the speed box, and the
// times (with bars and beats) at the foot of the overview, whose range times the user types.
// The song is a generated 120 BPM pulse in 4/4: a beat every 0.5 s, a bar every 2 s.

class MusicGridTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        const auto file = temp / "pulse.wav";
        ASSERT_TRUE (WavFiles::write (file, MusicSignals::pulse (2, rate, 20.0, 120.0, 4), rate));
        ASSERT_TRUE (loadFile (file));
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return content->getMusic().getGrid().has_value(); }, 120000));
    }

    static constexpr double rate = 48000.0;
};

TEST_F (MusicGridTest, TheRulerShowsTheBeatsAndTheirBars)
{
    const auto& marks = waveform().getGrid();
    ASSERT_GE (marks.size(), 36u) << "about 40 beats in 20 s";
    int bars = 0;

    for (size_t k = 1; k < marks.size(); ++k)
    {
        // 5 %: the tracker's beat times on a generated pulse; a beat missed or doubled is 50 % off.
        EXPECT_NEAR ((double) (marks[k].sample - marks[k - 1].sample), 0.5 * rate, 0.025 * rate) << "beat " << k;
        bars += marks[k].bar > 0 ? 1 : 0;
    }

    EXPECT_NEAR (bars, (int) marks.size() / 4, 1) << "a bar number on every fourth beat";
}

TEST_F (MusicGridTest, TheSpeedRowShowsTheTempoAndItsBoxTakesOne)
{
    auto& tempo = content->getSpeed().getTempo();
    tempo.refresh();
    EXPECT_EQ (tempo.getText(), "120 BPM");
    EXPECT_TRUE (tempo.isVisible());

    SliderDriver::typeInto (speedSlider(), "90 bpm");
    // The grid's median beat is within a percent of 120 BPM, so 90 BPM is 75 % within that.
    EXPECT_NEAR (content->getSpeed().getSpeedPercent(), 75.0, 0.75);
    tempo.refresh();
    EXPECT_EQ (tempo.getText(), juce::String::fromUTF8 ("120 BPM \xe2\x86\x92 90 BPM at 75 %"));
}

TEST_F (MusicGridTest, TheRangeTimesAreShownWithBarsAndCanBeTyped)
{
    auto& times = content->getOverview().getTimes();
    ASSERT_TRUE (times.isVisible());
    times.refresh();
    EXPECT_TRUE (times.getPosition().getText().endsWith (" / 0:20.000")) << times.getPosition().getText();

    // 4.1 s is sample 196800 at 48 kHz.
    times.getRangeStart().setText ("0:04.1", juce::sendNotificationSync);
    times.getRangeEnd().setText ("12", juce::sendNotificationSync);
    EXPECT_EQ (content->getPlayer().getRangeStart(), (juce::int64) 196800);
    EXPECT_EQ (content->getPlayer().getRangeEnd(), (juce::int64) (12.0 * rate));
    EXPECT_EQ (waveform().getStartMarker(), (juce::int64) 196800) << "the overview shows it";

    // 4.1 s is just past a beat (every 0.5 s) of the third bar or so: a bar and a beat are shown.
    EXPECT_TRUE (times.getRangeStart().getText().matchesWildcard ("0:04.100 (*.*)", false))
        << times.getRangeStart().getText();

    times.getRangeEnd().setText ("no time", juce::sendNotificationSync);
    EXPECT_EQ (content->getPlayer().getRangeEnd(), (juce::int64) (12.0 * rate))
        << "text that is no time changes nothing";
    EXPECT_TRUE (times.getRangeEnd().getText().startsWith ("0:12.000"));

    content->getHistory().undo();
    EXPECT_EQ (content->getPlayer().getRangeEnd(), (juce::int64) (20.0 * rate)) << "a typed edge is a step of undo";
}
