#pragma once

#include "CommandPanel.h"
#include "PanelContext.h"
#include "Player.h"
#include "ProgressPanel.h"
#include "SessionOverlay.h"
#include "Waveform.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The overview: the waveform with the play range and the needle, the load's progress over it,
// the loops and markers drawn on it, and what the mouse and the keys do to the range and the
// position. While playing a press seeks; while stopped a press or drag marks the range. The range
// edits are steps of undo. Message thread.
class OverviewPanel final : public CommandPanel, private Player::Listener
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
    };

    explicit OverviewPanel (PanelContext context);
    ~OverviewPanel() override;

    // What is drawn over the overview, and where a press near a marker lands (a sample for a
    // sample, given the overview's width in pixels).
    void setMarks (std::function<SessionOverlay::Marks()> source,
                   std::function<juce::int64 (juce::int64 sample, int width)> snapToMarker);

    // Shows the player's range on the overview after someone else moved it.
    void showRange();

    // The whole wave as the range again (an undoable step).
    void resetRange();

    // Moves the range as one step of undo; a running transport starts again from it.
    void setRange (juce::int64 start, juce::int64 end);

    SessionOverlay& getOverlay() noexcept { return overlay; }
    Waveform& getWaveform() noexcept { return waveform; }

    void layOut (juce::Rectangle<int> area);
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    bool perform (const InvocationInfo& info) override;

private:
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    using Range = std::pair<juce::int64, juce::int64>;

    void loadStarted (const juce::File& file) override;
    void loadFinished (const juce::File& file, const juce::Result& result) override;

    void handlePress (const juce::MouseEvent&, bool isDrag);
    void seekBy (double seconds);
    void moveEdge (bool startEdge, double seconds);
    Range currentRange() const { return { player.getRangeStart(), player.getRangeEnd() }; }
    void recordRange (Range before);

    PanelContext context;
    Player& player;
    std::function<juce::int64 (juce::int64, int)> snapToMarker;
    juce::String fileName;

    Waveform waveform;
    ProgressPanel loadProgress;
    SessionOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverviewPanel)
};
