/*
 * Keeps the two configurations' part settings and shows the selected one in a row of combo boxes
 * and sliders. Every edit goes through set, which stores the settings, hands them to the player,
 * redraws the row when the selected configuration changed, and records an undo step whose setter
 * is set again. choosePart, usePreset, toggleVoiceBand and chooseFocus each begin their own step
 * first, while a slider drag shares the step begun at drag start. show writes the controls without
 * notifications, so redrawing never feeds back into an edit.
 */
#include "PartRow.h"

#include "EditHistory.h"
#include "Player.h"
#include "SliderRow.h"

namespace
{
// The combo boxes' item ids are these plus one (0 means nothing chosen).
const juce::StringArray partNames { "all", "no centre", "centre only", "position" };
const juce::StringArray bandNames { "whole range", "voice band" };
const juce::StringArray focusNames { "no focus", "focus: bass", "focus: voice", "focus: guitar" };

// Off gives the open band from 0 to openHigh. currentFocus compares exactly against the three
// instrument bands, so any other pair reads back as off.
juce::Range<float> focusBand (PartRow::Focus focus)
{
    switch (focus)
    {
        case PartRow::Focus::bass: return { 0.0f, PartSettings::bassHigh };
        case PartRow::Focus::voice: return { PartSettings::voiceLow, PartSettings::voiceHigh };
        case PartRow::Focus::guitar: return { PartSettings::guitarLow, PartSettings::guitarHigh };
        case PartRow::Focus::off: break;
    }
    return { 0.0f, PartSettings::openHigh };
}

// Item ids start at 1 in name order, and the first item is chosen without calling onChange.
void fill (juce::ComboBox& box, const juce::StringArray& names)
{
    box.addItemList (names, 1);
    box.setSelectedId (1, juce::dontSendNotification);
}
} // namespace

PartRow::PartRow (PanelContext& panelContext)
    : context (panelContext)
{
    SliderRow::styleName (partLabel, "part");
    SliderRow::styleName (widthLabel, "width");
    fill (partBox, partNames);
    fill (bandBox, bandNames);
    fill (focusBox, focusNames);

    positionSlider.setRange (-1.0, 1.0, 0.01);
    widthSlider.setRange (VelmarLimits::narrowestPartWidth, VelmarLimits::widestPartWidth, 0.01);
    for (auto* slider : { &positionSlider, &widthSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 18);
        // A drag begins its undo step here; edited sees the mouse held down and begins none, so
        // the values of the whole drag land in that one step.
        slider->onDragStart = [this] { context.history.beginGesture(); };
    }

    partBox.onChange = [this] { choosePart (partBox.getSelectedId() - 1); };
    bandBox.onChange = [this]
    {
        // Toggles only when the chosen item disagrees with the stored band: id 2 with the voice
        // band already on, or id 1 with it off, does nothing.
        if ((bandBox.getSelectedId() == 2) != voiceBandIsOn())
            toggleVoiceBand();
    };
    // Ids 1 to 4 map to off, bass, voice and guitar, because focusNames and the enum share one
    // order.
    focusBox.onChange = [this] { chooseFocus ((Focus) (focusBox.getSelectedId() - 1)); };
    positionSlider.onValueChange = [this]
    {
        // Moving the position makes the part a position whatever it was, so a part of all becomes
        // position on the first move.
        auto changed = get (selected);
        changed.part = PartChoice::position;
        changed.position = (float) positionSlider.getValue();
        edited (changed);
    };
    widthSlider.onValueChange = [this]
    {
        auto changed = get (selected);
        changed.width = (float) widthSlider.getValue();
        edited (changed);
    };
    presetsButton.onClick = [this]
    {
        juce::PopupMenu menu;
        menu.addItem ("no voice", [this] { usePreset (PartSettings::noVoice()); });
        menu.addItem ("voice only", [this] { usePreset (PartSettings::voiceOnly()); });
        menu.addItem ("left guitar", [this] { usePreset (PartSettings::leftGuitar()); });
        menu.addItem ("whole mix", [this] { usePreset (PartSettings()); });
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetsButton));
    };

    partBox.setTooltip ("What the selected configuration keeps of the stereo image [U: all, V: no voice]");
    positionSlider.setTooltip ("Keep only what sits here between the speakers: -1 left, 0 centre, 1 right");
    widthSlider.setTooltip ("How far around that place the part reaches, on the same scale");
    bandBox.setTooltip ("Where the part acts: everywhere, or the voice's band (120 to 9000 Hz) so bass and "
                        "cymbals stay");
    focusBox.setTooltip ("A gentle low and high cut around one instrument's range [B: next]");
    presetsButton.setTooltip ("No voice, voice only, the left guitar, or the whole mix again");
    notice.setColour (juce::Label::textColourId, juce::Colours::orange);
    notice.setFont (juce::Font (12.0f));

    for (auto* child :
         std::initializer_list<juce::Component*> { &partLabel, &partBox, &positionSlider, &widthLabel, &widthSlider,
                                                   &bandBox, &focusBox, &presetsButton, &notice })
        addAndMakeVisible (child);
    // Draws configuration A, since selected starts at 0, before any load notice can arrive.
    show();
    context.player.addListener (this);
}

PartRow::~PartRow()
{
    context.player.removeListener (this);
}

void PartRow::loadFinished (const juce::File&, const juce::Result&)
{
    updateNotice();
}

void PartRow::resized()
{
    // Fixed widths from the left add up to 754 pixels inside the 4-pixel margins, and the notice
    // takes what remains. A row narrower than 762 pixels leaves the notice nothing and clips the
    // last controls.
    auto area = getLocalBounds().reduced (4, 3);
    partLabel.setBounds (area.removeFromLeft (36));
    partBox.setBounds (area.removeFromLeft (104));
    area.removeFromLeft (4);
    positionSlider.setBounds (area.removeFromLeft (150));
    widthLabel.setBounds (area.removeFromLeft (40));
    widthSlider.setBounds (area.removeFromLeft (120));
    area.removeFromLeft (6);
    bandBox.setBounds (area.removeFromLeft (104));
    area.removeFromLeft (4);
    focusBox.setBounds (area.removeFromLeft (112));
    area.removeFromLeft (4);
    presetsButton.setBounds (area.removeFromLeft (64));
    area.removeFromLeft (6);
    notice.setBounds (area);
}

void PartRow::select (int configuration)
{
    selected = configuration;
    show();
}

// c must be 0 or 1, because settings has two entries. The recorded setter calls set again, so undo
// and redo reach the player and the row the same way an edit does. The step is named part A or
// part B.
void PartRow::set (int c, const PartSettings& newSettings)
{
    const auto before = settings[(size_t) c];
    settings[(size_t) c] = newSettings;
    context.player.setPart (c, newSettings);

    if (c == selected)
        show();

    context.history.record<PartSettings> ("part " + juce::String (c == 0 ? "A" : "B"), before, newSettings,
                                          [this, c] (const PartSettings& v) { set (c, v); });
}

void PartRow::showFrom (const std::array<PartSettings, 2>& restored)
{
    settings = restored;
    show();
}

void PartRow::edited (PartSettings changed)
{
    // A typed value or a turn of the wheel is a step of its own; a drag began its step.
    if (! positionSlider.isMouseButtonDown() && ! widthSlider.isMouseButtonDown())
        context.history.beginGesture();

    set (selected, changed);
}

void PartRow::choosePart (int choice)
{
    auto changed = get (selected);
    // jlimit clamps the box's id minus one: an emptied box (id 0) gives -1 and becomes all.
    changed.part = juce::jlimit (PartChoice::all, PartChoice::position, choice);
    context.history.beginGesture();
    set (selected, changed);
}

void PartRow::usePreset (const PartSettings& preset)
{
    auto changed = preset;
    changed.focusLow = get (selected).focusLow;
    changed.focusHigh = get (selected).focusHigh;
    context.history.beginGesture();
    set (selected, changed);
}

bool PartRow::voiceBandIsOn() const noexcept
{
    const auto& current = get (selected);
    // Exact float comparison, so only a band holding exactly voiceLow and voiceHigh reads as on;
    // toggleVoiceBand writes those very constants.
    return current.bandLow == PartSettings::voiceLow && current.bandHigh == PartSettings::voiceHigh;
}

void PartRow::toggleVoiceBand()
{
    auto changed = get (selected);
    // Off restores the open band from 0 to openHigh, not whatever band was held before the voice
    // band was chosen.
    const auto on = ! voiceBandIsOn();
    changed.bandLow = on ? PartSettings::voiceLow : 0.0f;
    changed.bandHigh = on ? PartSettings::voiceHigh : PartSettings::openHigh;
    context.history.beginGesture();
    set (selected, changed);
}

PartRow::Focus PartRow::currentFocus() const noexcept
{
    const auto& current = get (selected);
    for (const auto focus : { Focus::bass, Focus::voice, Focus::guitar })
        if (focusBand (focus) == juce::Range<float> (current.focusLow, current.focusHigh))
            return focus;
    return Focus::off;
}

void PartRow::chooseFocus (Focus focus)
{
    auto changed = get (selected);
    const auto band = focusBand (focus);
    changed.focusLow = band.getStart();
    changed.focusHigh = band.getEnd();
    context.history.beginGesture();
    set (selected, changed);
}

void PartRow::nextFocus()
{
    // Steps through off, bass, voice, guitar and wraps: guitar is 3, and (3 + 1) % 4 = 0 is off.
    chooseFocus ((Focus) (((int) currentFocus() + 1) % focusNames.size()));
}

void PartRow::setPositionFromAnyThread (int configuration, float proportion) noexcept
{
    // Reads and writes only the player's copy, touching neither the row's settings, the controls
    // nor the undo history. A proportion of 0 gives -1, 0.5 gives 0 and 1 gives 1.
    auto changed = context.player.getPart (configuration);
    changed.part = PartChoice::position;
    changed.position = -1.0f + 2.0f * proportion;
    context.player.setPart (configuration, changed);
}

void PartRow::showPosition (float proportion)
{
    // Brings the row and the history in line with the player through set, without beginning a step
    // of its own.
    auto changed = get (selected);
    changed.part = PartChoice::position;
    changed.position = -1.0f + 2.0f * proportion;
    set (selected, changed);
}

void PartRow::updateNotice()
{
    const auto& reason = context.player.getMissingImageReason();
    // The reason shows only while either configuration keeps something other than all; with both
    // on all, the notice is emptied.
    const auto partChosen = get (0).part != PartChoice::all || get (1).part != PartChoice::all;
    notice.setText (partChosen ? reason : juce::String(), juce::dontSendNotification);
}

void PartRow::show()
{
    const auto& current = get (selected);
    // Every control is set without notifications, so redrawing never calls the onChange handlers
    // that would record edits.
    partBox.setSelectedId (current.part + 1, juce::dontSendNotification);
    positionSlider.setValue (current.position, juce::dontSendNotification);
    widthSlider.setValue (current.width, juce::dontSendNotification);
    // Width and band are disabled while the part is all.
    const auto windowed = current.part != PartChoice::all;
    widthSlider.setEnabled (windowed);
    bandBox.setEnabled (windowed);
    bandBox.setSelectedId (voiceBandIsOn() ? 2 : 1, juce::dontSendNotification);
    focusBox.setSelectedId ((int) currentFocus() + 1, juce::dontSendNotification);
    updateNotice();
}
