#pragma once

#include "CommandPanel.h"
#include "PanelContext.h"
#include "Player.h"
#include "ProgressPanel.h"
#include "SessionOverlay.h"
#include "SongAnalysis.h"
#include "TimesReadout.h"
#include "Waveform.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The overview: the waveform with the play range and the needle, the progress of the load and
// of the music's analysis over it, the beat ruler, the loops and markers drawn on it, and what
// the mouse and the keys do to the range, the position and the zoom. While playing a press seeks;
// while stopped a press or drag marks the range. The wheel zooms around the mouse (scrolls with
// Shift or sideways), the middle button drags the view, the scroll bar shows where a zoomed view
// lies. The range edits are steps of undo. Message thread.
class OverviewPanel final : public CommandPanel,
                            private Player::Listener,
                            private SongAnalysis::Listener,
                            private juce::ScrollBar::Listener
{
public:
    enum CommandIDs : juce::CommandID
    {
        seekBackCommand = 0x600,
        seekForwardCommand,
        seekBackShortCommand,
        seekForwardShortCommand,
        toRangeStartCommand,
        startEarlierCommand,
        startLaterCommand,
        startEarlierMoreCommand,
        startLaterMoreCommand,
        endEarlierCommand,
        endLaterCommand,
        endEarlierMoreCommand,
        endLaterMoreCommand,
        zoomInCommand,
        zoomOutCommand,
        zoomToRangeCommand,
        showWholeCommand,
    };

    // A step of + or - and a notch of the wheel zoom by this much.
    static constexpr double zoomStep = 1.5;

    explicit OverviewPanel (PanelContext context);
    ~OverviewPanel() override;

    // What is drawn over the overview, and where a press near a marker lands (a sample for a
    // sample, given the overview's width in pixels).
    void setMarks (std::function<SessionOverlay::Marks()> source,
                   std::function<juce::int64 (juce::int64 sample, int width)> snapToMarker);

    // Where a press or drag at a sample lands under the grid's snap, given the keys held.
    void setGridSnap (std::function<juce::int64 (juce::int64 sample, const juce::ModifierKeys& mods)> snap);

    // Shows the player's range on the overview after someone else moved it.
    void showRange();

    // The whole wave as the range again (an undoable step).
    void resetRange();

    // Moves the range as one step of undo; a running transport starts again from it.
    void setRange (juce::int64 start, juce::int64 end);

    SessionOverlay& getOverlay() noexcept { return overlay; }
    Waveform& getWaveform() noexcept { return waveform; }

    void layOut (juce::Rectangle<int> area);
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    ProgressPanel& getAnalysisProgress() noexcept { return analysisProgress; }
    TimesReadout& getTimes() noexcept { return times; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    bool perform (const InvocationInfo& info) override;

private:
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    using Range = std::pair<juce::int64, juce::int64>;

    void loadStarted (const juce::File& file) override;
    void loadFinished (const juce::File& file, const juce::Result& result) override;
    void analysisChanged() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void viewChanged();
    // The needle's sample: the play position while running, else the range start.
    juce::int64 needleSample() const;

    void handlePress (const juce::MouseEvent&, bool isDrag);
    void seekBy (double seconds);
    void moveEdge (bool startEdge, double seconds);
    Range currentRange() const { return { player.getRangeStart(), player.getRangeEnd() }; }
    void recordRange (Range before);

    PanelContext context;
    Player& player;
    std::function<juce::int64 (juce::int64, int)> snapToMarker;
    std::function<juce::int64 (juce::int64, const juce::ModifierKeys&)> gridSnap;
    juce::String fileName;

    Waveform waveform;
    ProgressPanel loadProgress, analysisProgress;
    SessionOverlay overlay;
    juce::ScrollBar scrollBar { false };
    TimesReadout times;
    std::optional<double> middleDragFirstSample; // the view's start when a middle-button drag began

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverviewPanel)
};
