#pragma once

#include "BeatGrid.h"
#include "CommandPanel.h"
#include "OverviewPanel.h"
#include "PanelContext.h"
#include "TapTempo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the music's grid does to the play range: the snap switch (off, beat, bar; B cycles it, its
// button shows it) that presses and drags on the overview and the typed range edges land on, and
// the commands that loop 1, 2, 4 or 8 bars from the play position, move the loop by a bar and
// nudge an edge by a beat; and the corrections of a grid by hand: tap tempo (T, four taps or
// more while playing set the tempo and bar 1 where they fall), twice or half the tempo, bar 1 a
// beat later, three or four beats a bar. Without a grid (before the analysis, or music with no
// steady beat) snapping does nothing and the bar commands are inactive. Message thread.
class GridPanel final : public CommandPanel
{
public:
    enum CommandIDs : juce::CommandID
    {
        snapCommand = 0xa00,
        loopOneBarCommand,
        loopTwoBarsCommand,
        loopFourBarsCommand,
        loopEightBarsCommand,
        loopEarlierCommand,
        loopLaterCommand,
        startBeatEarlierCommand,
        startBeatLaterCommand,
        endBeatEarlierCommand,
        endBeatLaterCommand,
        tapCommand,
        doubleTempoCommand,
        halveTempoCommand,
        barOneBeatLaterCommand,
        meterCommand,
    };

    GridPanel (PanelContext context, OverviewPanel& overview, juce::CommandID loopCommand);

    BeatGrid::Snap getSnap() const noexcept { return snap; }
    void setSnap (BeatGrid::Snap newSnap);
    juce::TextButton& getSnapButton() noexcept { return snapButton; }

    // Where a sample lands under the snap; held Alt (or no grid) leaves it where it is.
    juce::int64 snapSample (juce::int64 sample, const juce::ModifierKeys& mods) const;

    // The switch's place: the foot of the overview's right end.
    void layOut (juce::Rectangle<int> overviewArea);

    bool perform (const InvocationInfo& info) override;

private:
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    void loopBars (int count);
    void moveLoopByBar (int direction);
    void nudgeEdgeByBeat (bool startEdge, int steps);
    void tap();
    // Replaces the grid by a correction of it, as one step of undo.
    void correctGrid (BeatGrid corrected);
    double secondsAt (juce::int64 sample) const;
    juce::int64 sampleAt (double seconds) const;

    PanelContext context;
    OverviewPanel& overview;
    const juce::CommandID loopCommand;
    BeatGrid::Snap snap = BeatGrid::Snap::off;
    TapTempo taps;
    juce::TextButton snapButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridPanel)
};
