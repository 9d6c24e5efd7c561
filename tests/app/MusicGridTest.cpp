#include "ContentFixture.h"
#include "analysis/MusicSignals.h"
#include "helpers/WavFiles.h"
#include "ui/SliderDriver.h"

#include <algorithm>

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

namespace
{
// Whether a sample lies on one of the ruler's beats.
bool onABeat (const std::vector<Waveform::GridMark>& marks, juce::int64 sample)
{
    return std::any_of (marks.begin(), marks.end(),
                        [sample] (const Waveform::GridMark& m) { return m.sample == sample; });
}

bool onABar (const std::vector<Waveform::GridMark>& marks, juce::int64 sample)
{
    return std::any_of (marks.begin(), marks.end(),
                        [sample] (const Waveform::GridMark& m) { return m.sample == sample && m.bar > 0; });
}
} // namespace

TEST_F (MusicGridTest, PressesSnapToBeatsOrBarsAndAltPlacesFreely)
{
    auto& grid = content->getGrid();
    ASSERT_EQ (grid.getSnap(), BeatGrid::Snap::off);

    // x = 310 is 6.25 s into the 20 s over 992 pixels, between two beats.
    pressOverview (310.0f, 100.0f);
    const auto free = content->getPlayer().getRangeStart();
    EXPECT_FALSE (onABeat (waveform().getGrid(), free)) << "snap off";

    click (grid.getSnapButton());
    EXPECT_EQ (grid.getSnap(), BeatGrid::Snap::beat);
    pressOverview (310.0f, 100.0f);
    const auto onBeat = content->getPlayer().getRangeStart();
    EXPECT_TRUE (onABeat (waveform().getGrid(), onBeat));
    // Half a beat: the nearest beat is never further away.
    EXPECT_LE (std::abs (onBeat - free), (juce::int64) (0.25 * rate) + 1);

    pressOverview (310.0f, 100.0f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (content->getPlayer().getRangeStart(), free) << "Alt bypasses the snap";

    click (grid.getSnapButton());
    EXPECT_EQ (grid.getSnap(), BeatGrid::Snap::bar);
    dragOverview (700.0f, 100.0f);
    EXPECT_TRUE (onABar (waveform().getGrid(), content->getPlayer().getRangeEnd())) << "drags snap too";
    EXPECT_EQ (grid.getSnapButton().getButtonText(), "snap: bar");
}

TEST_F (MusicGridTest, BarCommandsLoopMoveAndNudgeOnTheGrid)
{
    const auto& marks = waveform().getGrid();
    auto& commands = content->getCommandManager();
    const auto& player = content->getPlayer();
    content->getOverview().setRange ((juce::int64) (5.1 * rate), player.getLength());

    ASSERT_TRUE (commands.invokeDirectly (GridPanel::loopFourBarsCommand, false));
    const auto start = player.getRangeStart(), end = player.getRangeEnd();
    EXPECT_TRUE (onABar (marks, start)) << "the loop starts on a bar";
    EXPECT_TRUE (onABar (marks, end)) << "and ends on one";
    // Four bars of 2 s, within the tracker's 5 % per beat; the bar holds 5.1 s.
    EXPECT_NEAR ((double) (end - start) / rate, 8.0, 0.4);
    EXPECT_LE (start, (juce::int64) (5.1 * rate));
    EXPECT_GT (start, (juce::int64) (3.0 * rate));
    EXPECT_TRUE (player.isLooping()) << "the loop plays in a loop";

    ASSERT_TRUE (commands.invokeDirectly (GridPanel::loopLaterCommand, false));
    EXPECT_TRUE (onABar (marks, player.getRangeStart()));
    EXPECT_NEAR ((double) (player.getRangeStart() - start) / rate, 2.0, 0.1) << "a bar later";
    EXPECT_NEAR ((double) (player.getRangeEnd() - player.getRangeStart()), (double) (end - start), 0.2 * rate);

    const auto endBefore = player.getRangeEnd();
    ASSERT_TRUE (commands.invokeDirectly (GridPanel::endBeatEarlierCommand, false));
    EXPECT_TRUE (onABeat (marks, player.getRangeEnd()));
    EXPECT_NEAR ((double) (endBefore - player.getRangeEnd()) / rate, 0.5, 0.05) << "a beat earlier";

    content->getHistory().undo();
    EXPECT_EQ (player.getRangeEnd(), endBefore) << "each a step of undo";
}

TEST_F (MusicGridTest, AGridCorrectedByHandIsShownAndUndone)
{
    auto& commands = content->getCommandManager();
    const auto detected = *content->getMusic().getGrid();
    const auto beats = waveform().getGrid().size();

    ASSERT_TRUE (commands.invokeDirectly (GridPanel::doubleTempoCommand, false));
    EXPECT_NEAR (content->getMusic().getGrid()->getBpm(), 2.0 * detected.getBpm(), 0.5);
    EXPECT_EQ (waveform().getGrid().size(), 2 * beats - 1) << "the ruler shows a beat between every two";
    content->getSpeed().getTempo().refresh();
    EXPECT_TRUE (
        content->getSpeed().getTempo().getText().startsWith (juce::String (juce::roundToInt (2.0 * detected.getBpm()))));

    ASSERT_TRUE (commands.invokeDirectly (GridPanel::meterCommand, false));
    EXPECT_EQ (content->getMusic().getGrid()->getMeter(), 3);

    content->getHistory().undo();
    content->getHistory().undo();
    EXPECT_TRUE (*content->getMusic().getGrid() == detected) << "undone, the detected grid is back";
    EXPECT_EQ (waveform().getGrid().size(), beats);

    // Stopped, a tap has no song time to count in: it says so and changes nothing.
    ASSERT_TRUE (commands.invokeDirectly (GridPanel::tapCommand, false));
    EXPECT_TRUE (*content->getMusic().getGrid() == detected);
}
