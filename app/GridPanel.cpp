/*
 * Gives the overview a snap button and binds the grid commands: snapping, bar loops, beat nudges
 * of the range edges, tap tempo and corrections of the beat grid. The player keeps the play range
 * in samples while the grid works in seconds, so secondsAt and sampleAt convert between them, and
 * sampleAt also clamps to the wave. Range changes go through the overview's setRange, and grid
 * changes go through correctGrid, which records each one as a "grid" undo step. perform starts a
 * new history gesture before each range or grid command, so each key press is its own step, while
 * tap starts one only once, at the minimum tap count.
 */
#include "GridPanel.h"

#include "EditHistory.h"
#include "SongAnalysis.h"

namespace
{
using namespace CommandEntries;

juce::String snapName (BeatGrid::Snap snap)
{
    switch (snap)
    {
        // The off case breaks out and takes the default text below.
        case BeatGrid::Snap::beat: return "snap: beat";
        case BeatGrid::Snap::bar: return "snap: bar";
        case BeatGrid::Snap::off: break;
    }

    return "snap: off";
}

// Sizes in pixels; scrollBarRoom keeps the button above the overview's scroll bar.
constexpr int snapButtonWidth = 84, snapButtonHeight = 20, scrollBarRoom = 14;
} // namespace

GridPanel::GridPanel (PanelContext panelContext, OverviewPanel& overviewPanel, juce::CommandID loop)
    : context (std::move (panelContext)),
      overview (overviewPanel),
      loopCommand (loop)
{
    // Fills in the "Grid" category and a single key for the bar commands.
    const auto bars = [] (CommandIDs id, const char* name, const char* description, juce::KeyPress keyPress) {
        return CommandEntry { id, name, description, "Grid", { keyPress } };
    };

    setCommands ({
        { snapCommand, "Snap", "Snap to off, beats or bars (hold Alt to place freely)", "Grid", { key ('b') } },
        bars (loopOneBarCommand, "Loop 1 bar", "Loop the bar the play position is in", key ('1', command)),
        bars (loopTwoBarsCommand, "Loop 2 bars", "Loop 2 bars from the bar the play position is in", key ('2', command)),
        bars (loopFourBarsCommand, "Loop 4 bars", "Loop 4 bars from the bar the play position is in", key ('4', command)),
        bars (loopEightBarsCommand, "Loop 8 bars", "Loop 8 bars from the bar the play position is in", key ('8', command)),
        bars (loopEarlierCommand, "Loop a bar earlier", "Move the play range one bar earlier",
              key (juce::KeyPress::leftKey, command)),
        bars (loopLaterCommand, "Loop a bar later", "Move the play range one bar later",
              key (juce::KeyPress::rightKey, command)),
        bars (startBeatEarlierCommand, "Range start a beat earlier", "Move the start of the play range a beat earlier",
              key ('[', command)),
        bars (startBeatLaterCommand, "Range start a beat later", "Move the start of the play range a beat later",
              key (']', command)),
        bars (endBeatEarlierCommand, "Range end a beat earlier", "Move the end of the play range a beat earlier",
              key (';', command)),
        bars (endBeatLaterCommand, "Range end a beat later", "Move the end of the play range a beat later",
              key ('\'', command)),
        { tapCommand,
          "Tap tempo",
          "Tap the beat while playing: four taps or more set the tempo and bar 1",
          "Grid",
          { key ('t') } },
        { doubleTempoCommand, "Double tempo", "Twice as many beats as the grid has", "Grid", {} },
        { halveTempoCommand, "Halve tempo", "Half as many beats as the grid has", "Grid", {} },
        { barOneBeatLaterCommand, "Bar 1 a beat later", "Every bar starts a beat later", "Grid", {} },
        { meterCommand, "Three or four beats a bar", "Count three beats a bar, or four", "Grid", {} },
    });

    snapButton.setButtonText (snapName (snap));
    snapButton.setTooltip ("Snap the range to beats or bars [B]");
    // The button goes through the command manager, so a click and the B key take the same path
    // through perform.
    snapButton.onClick = [this] { context.commands.invokeDirectly (snapCommand, false); };
    addAndMakeVisible (snapButton);
}

void GridPanel::layOut (juce::Rectangle<int> overviewArea)
{
    // The button sits in the bottom-right corner, 6 pixels in, with the scroll bar's room below
    // it.
    auto foot = overviewArea.reduced (6);
    foot.removeFromBottom (scrollBarRoom);
    snapButton.setBounds (foot.removeFromBottom (snapButtonHeight).removeFromRight (snapButtonWidth));
}

void GridPanel::setSnap (BeatGrid::Snap newSnap)
{
    snap = newSnap;
    snapButton.setButtonText (snapName (snap));
}

double GridPanel::secondsAt (juce::int64 sample) const
{
    // At the wave's rate: sample 88200 at 44100 Hz is 2.0 seconds.
    return (double) sample / context.player.getWaveSampleRate();
}

juce::int64 GridPanel::sampleAt (double seconds) const
{
    // Rounded to the nearest sample and held within 0 ... length, so a negative time gives 0 and a
    // time past the end gives the length.
    return juce::jlimit ((juce::int64) 0, context.player.getLength(),
                         (juce::int64) std::llround (seconds * context.player.getWaveSampleRate()));
}

juce::int64 GridPanel::snapSample (juce::int64 sample, const juce::ModifierKeys& mods) const
{
    const auto& grid = context.music.getGrid();

    // With no grid, snap off or Alt held, the sample is returned as it came.
    if (! grid.has_value() || snap == BeatGrid::Snap::off || mods.isAltDown())
        return sample;

    return sampleAt (grid->snap (secondsAt (sample), snap));
}

void GridPanel::describeState (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Snap is always active, and tap needs only a loaded wave because taps can make a grid; every
    // other command needs both a wave and a grid.
    const auto needsNoGrid = id == snapCommand || (id == tapCommand && context.player.hasWave());
    info.setActive (needsNoGrid || (context.player.hasWave() && context.music.getGrid().has_value()));
}

bool GridPanel::perform (const InvocationInfo& info)
{
    if (info.commandID == snapCommand)
    {
        // Each press moves on by one: off to beat, beat to bar, bar to off.
        setSnap (snap == BeatGrid::Snap::off    ? BeatGrid::Snap::beat
                 : snap == BeatGrid::Snap::beat ? BeatGrid::Snap::bar
                                                : BeatGrid::Snap::off);
        return true;
    }

    if (info.commandID == tapCommand)
    {
        tap();
        return true;
    }

    // Without a wave or a grid the command is taken as handled and changes nothing.
    if (! context.player.hasWave() || ! context.music.getGrid().has_value())
        return true;

    // A new gesture keeps this press from merging with an earlier record of the same kind.
    context.history.beginGesture();
    const auto& grid = *context.music.getGrid();

    switch (info.commandID)
    {
        case loopOneBarCommand: loopBars (1); return true;
        case loopTwoBarsCommand: loopBars (2); return true;
        case loopFourBarsCommand: loopBars (4); return true;
        case loopEightBarsCommand: loopBars (8); return true;
        case loopEarlierCommand: moveLoopByBar (-1); return true;
        case loopLaterCommand: moveLoopByBar (1); return true;
        case startBeatEarlierCommand: nudgeEdgeByBeat (true, -1); return true;
        case startBeatLaterCommand: nudgeEdgeByBeat (true, 1); return true;
        case endBeatEarlierCommand: nudgeEdgeByBeat (false, -1); return true;
        case endBeatLaterCommand: nudgeEdgeByBeat (false, 1); return true;
        case doubleTempoCommand: correctGrid (grid.doubled()); return true;
        case halveTempoCommand: correctGrid (grid.halved()); return true;
        case barOneBeatLaterCommand: correctGrid (grid.withBarsOneBeatLater()); return true;
        // The meter toggles: 3 becomes 4, and any other meter becomes 3.
        case meterCommand: correctGrid (grid.withMeter (grid.getMeter() == 3 ? 4 : 3)); return true;
        default: return false;
    }
}

void GridPanel::loopBars (int count)
{
    auto& player = context.player;
    // While playing, the loop starts from the bar under the play position; otherwise it starts
    // from the bar holding the range start.
    const auto position = player.isRunning() ? player.getPlayPosition() : player.getRangeStart();
    const auto [start, end] = context.music.getGrid()->bars (secondsAt (position), count);
    // The end is kept at least one sample past the start, so the range is never empty.
    overview.setRange (sampleAt (start), juce::jmax (sampleAt (start) + 1, sampleAt (end)));

    // Looping is switched on through the window's loop command only when it is off.
    if (! player.isLooping())
        context.commands.invokeDirectly (loopCommand, false);
}

void GridPanel::moveLoopByBar (int direction)
{
    const auto& grid = *context.music.getGrid();
    const auto& player = context.player;
    // A signed bar in beats: with meter 4, a move one bar earlier shifts both edges by -4 beats.
    const auto barBeats = direction * grid.getMeter();
    const auto start = sampleAt (grid.beatFrom (secondsAt (player.getRangeStart()), barBeats));
    const auto end = sampleAt (grid.beatFrom (secondsAt (player.getRangeEnd()), barBeats));

    // At either end of the file the loop stays whole rather than shrinking.
    if (end > start && (start > 0 || direction > 0) && (end < player.getLength() || direction < 0))
        overview.setRange (start, end);
}

void GridPanel::nudgeEdgeByBeat (bool startEdge, int steps)
{
    const auto& grid = *context.music.getGrid();
    const auto& player = context.player;
    const auto start = player.getRangeStart(), end = player.getRangeEnd();

    // An edge stops one sample short of the other, so the range never empties.
    if (startEdge)
        overview.setRange (juce::jlimit ((juce::int64) 0, end - 1, sampleAt (grid.beatFrom (secondsAt (start), steps))),
                           end);
    else
        overview.setRange (
            start, juce::jlimit (start + 1, player.getLength(), sampleAt (grid.beatFrom (secondsAt (end), steps))));
}

void GridPanel::tap()
{
    auto& player = context.player;

    // Taps count in the song's time, which only moves while it plays.
    if (! player.isRunning())
    {
        context.showNotice ("Tap tempo: tap along while the music plays");
        return;
    }

    // Each tap carries its place in the song and the wall-clock time in seconds.
    taps.tap (secondsAt (player.getPlayPosition()), juce::Time::getMillisecondCounterHiRes() / 1000.0);
    // Without a grid, taps count four beats a bar.
    const auto meter = context.music.getGrid().has_value() ? context.music.getGrid()->getMeter() : 4;

    if (auto tapped = taps.grid (secondsAt (player.getLength()), meter))
    {
        // The gesture starts on the first tap that yields a grid, so the grids from later taps
        // merge into that one "grid" step.
        if (taps.getCount() == TapTempo::minimumTaps)
            context.history.beginGesture();

        correctGrid (std::move (*tapped));
    }
}

void GridPanel::correctGrid (BeatGrid corrected)
{
    // Taken before the change, so undo can restore the earlier grid, even an absent one; record
    // skips the step when nothing changed.
    const auto before = context.music.getGrid();
    context.music.setGrid (std::move (corrected));
    context.history.record<std::optional<BeatGrid>> ("grid", before, context.music.getGrid(),
                                                     [this] (const std::optional<BeatGrid>& grid)
                                                     { context.music.setGrid (grid); });
}
