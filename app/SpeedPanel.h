#pragma once

#include "CommandPanel.h"
#include "PanelContext.h"
#include "Player.h"
#include "TempoReadout.h"
#include "TimeSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The speed row: the user's speed, its nudges by a percent or five, the song's tempo beside it
// (which the speed box also takes: "90 bpm") and, while the speed trainer runs, the speed of the
// pass that plays (the user's own speed comes back when it stops). Message thread, except
// applyFromAnyThread.
class SpeedPanel final : public CommandPanel, private Player::Listener, private SongAnalysis::Listener
{
public:
    enum CommandIDs : juce::CommandID
    {
        speedDownCommand = 0x500,
        speedUpCommand,
        speedDownMoreCommand,
        speedUpMoreCommand,
        // Set over its range by a MIDI controller; no key moves it.
        speedControlCommand,
    };

    explicit SpeedPanel (PanelContext context);
    ~SpeedPanel() override;

    // Back to the original speed.
    void reset();

    // The session's speed in percent, negative for backwards.
    double getSpeedPercent() const;
    TempoReadout& getTempo() noexcept { return tempo; }
    void showSpeedPercent (double percent);

    void applyFromAnyThread (juce::CommandID id, float proportion) noexcept;
    void showValue (juce::CommandID id, float proportion);

    void layOutRow (juce::Rectangle<int> row, int windowWidth);

    bool perform (const InvocationInfo& info) override;

private:
    void trainerProgressed (const PassInterlude::Progress& progress) override;
    void analysisChanged() override;
    void setControl (double value);
    void nudge (double percentagePoints);

    PanelContext context;
    double control = 0.0; // the user's speed control, whatever the trainer plays
    bool showingTrainer = false;

    TimeSlider speedSlider;
    juce::Label speedLabel;
    TempoReadout tempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeedPanel)
};
