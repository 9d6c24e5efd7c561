#pragma once

#include "PanelContext.h"
#include "PartSettings.h"
#include "Player.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The configuration panel's "part" row: what each configuration keeps of the stereo image (all,
// no centre, centre only, or a position with its width), the band the part acts in, the band
// focus, and the presets ("no voice", "voice only", "left guitar"). It shows and edits the
// selected configuration; every change is one step of undo. Beside the controls it says why a file
// without a stereo image cannot take a part. Message thread, except setPositionFromAnyThread.
class PartRow final : public juce::Component, private Player::Listener
{
public:
    explicit PartRow (PanelContext& context);
    ~PartRow() override;

    // The presets and focuses offered, in the order of their menus.
    enum class Focus
    {
        off,
        bass,
        voice,
        guitar
    };

    void select (int configuration);
    const PartSettings& get (int configuration) const noexcept { return settings[(size_t) configuration]; }
    void set (int configuration, const PartSettings& newSettings);
    // A restored session's settings, shown only: the player is told by whoever restores it, and
    // a restore is no step of undo.
    void showFrom (const std::array<PartSettings, 2>& restored);

    // Changes of the selected configuration, as the commands ask for them.
    void choosePart (int choice);
    void usePreset (const PartSettings& preset); // its part and band; the focus stays
    void toggleVoiceBand();
    void chooseFocus (Focus focus);
    void nextFocus();
    bool voiceBandIsOn() const noexcept;
    Focus currentFocus() const noexcept;

    // A MIDI controller's position (0 ... 1 over -1 ... 1) for the selected configuration, which
    // also makes its part a position: the player's word at once, the row when showPosition follows.
    void setPositionFromAnyThread (int configuration, float proportion) noexcept;
    void showPosition (float proportion);

    // Says, beside the controls, why the loaded file cannot take a part (if it cannot).
    void updateNotice();

    void resized() override;

private:
    void loadFinished (const juce::File& file, const juce::Result& result) override;
    void show();
    void edited (PartSettings changed);

    PanelContext& context;
    std::array<PartSettings, 2> settings;
    int selected = 0;

    juce::Label partLabel, widthLabel;
    juce::ComboBox partBox, bandBox, focusBox;
    juce::Slider positionSlider, widthSlider;
    juce::TextButton presetsButton { "presets" };
    juce::Label notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartRow)
};
