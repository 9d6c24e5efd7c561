#pragma once

#include "CommandPanel.h"
#include "KeyReadout.h"
#include "PanelContext.h"
#include "PartRow.h"
#include "RotSlider.h"
#include "Session.h"
#include "SnapSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The two sound configurations "A" and "B": the pitch and formant rows show and edit the selected
// one, both keep sounding through their own engine, and the mix knob blends them. Naturalise
// makes the formant follow the pitch the other way. Every change lands in the configuration that
// is selected at that moment and is one step of undo. Beside the pitch, the song's key and tuning
// as the selected configuration plays them; "tune to A440" gives both configurations the cents
// that cancel the recording's tuning (their pitch keeps its semitones; a reset keeps the cents,
// which belong to the recording rather than to a setting of the moment). Message thread, except
// getSelectedConfiguration, which any thread may read.
class ConfigurationPanel final : public CommandPanel
{
public:
    enum CommandIDs : juce::CommandID
    {
        naturaliseCommand = 0x400,
        selectACommand,
        selectBCommand,
        mixTowardsACommand,
        mixTowardsBCommand,
        pitchDownCommand,
        pitchUpCommand,
        pitchDownFineCommand,
        pitchUpFineCommand,
        // Set over their range by a MIDI controller; no key moves them.
        pitchControlCommand,
        formantControlCommand,
        mixControlCommand,
        // Stored keys and MIDI bindings name commands by number: new ones come last.
        tuneToA440Command,
        // The part of the selected configuration (PartRow).
        partAllCommand,
        partNoCentreCommand,
        partCentreCommand,
        partPositionCommand,
        noVoiceCommand,
        voiceOnlyCommand,
        leftGuitarCommand,
        voiceBandCommand,
        nextFocusCommand,
        partPositionControlCommand, // by a MIDI controller only
    };

    // resetCommand is the window's "reset", whose button sits in this panel's part of the row.
    ConfigurationPanel (PanelContext context, juce::CommandID resetCommand);

    // Back to no shift and the whole mix in both configurations, A selected, no mix; the fine
    // tuning stays.
    void reset();

    // A session's share: both configurations, the selection, the mix and naturalise.
    void captureInto (SoundSettings& sound) const;
    void showFrom (const SoundSettings& sound);

    int getSelectedConfiguration() const noexcept { return selectedAtomic.load(); }
    KeyReadout& getKey() noexcept { return keyReadout; }
    const PartRow& getPartRow() const noexcept { return partRow; }

    // A MIDI controller's value (0 ... 1 over the control's range) for a continuous command:
    // applyFromAnyThread writes the player's word at once, showValue follows on the message thread.
    void applyFromAnyThread (juce::CommandID id, float proportion) noexcept;
    void showValue (juce::CommandID id, float proportion);

    void layOutRows (juce::Rectangle<int> pitchRow, juce::Rectangle<int> formantRow, int windowWidth);
    void layOutButtons (juce::Rectangle<int> naturaliseArea, juce::Rectangle<int> resetArea);
    void layOutSelection (juce::Rectangle<int> abColumn, juce::Rectangle<int> mixArea);
    void layOutPartRow (juce::Rectangle<int> row) { partRow.setBounds (row); }

    bool perform (const InvocationInfo& info) override;

private:
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    struct Configuration
    {
        double pitch = 0.0;
        double formant = 0.0;
        double fineCents = 0.0;
    };

    void setPitch (int configuration, double semitones);
    void setFormant (int configuration, double semitones);
    void setFineTune (int configuration, double cents);
    // Both configurations tuned to A = 440 Hz, or back to the recording's own tuning when they are.
    void toggleTuneToA440();
    bool isTunedToA440() const;
    void setMix (double amount);
    void select (int configuration);
    void setNaturalise (bool on);
    void showSelected();
    void sliderMoved (juce::Slider& slider);

    PanelContext context;

    std::array<Configuration, 2> configs;
    int selected = 0;
    std::atomic<int> selectedAtomic { 0 };
    double mix = 0.0;

    SnapSlider pitchSlider, formantSlider;
    juce::Label pitchLabel, formantLabel, mixLabel;
    KeyReadout keyReadout;
    RotSlider mixSlider;
    juce::TextButton aButton { "A" }, bButton { "B" };
    juce::TextButton naturaliseButton { "naturalise formants" };
    juce::TextButton resetButton { "reset" };
    PartRow partRow { context };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigurationPanel)
};
