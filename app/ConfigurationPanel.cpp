/*
 * Carries out the main window's sound and part commands: pitch, formant and fine tuning for two
 * configurations, A and B, the mix between them, and which configuration the controls show. Each
 * setter stores its value on the panel, tells the player where it has a value for it, updates the
 * controls without notifications, and records the old and new value in the history with a callback
 * that reapplies a value through the same setter. The selection is kept both as a plain int and as
 * an atomic that applyFromAnyThread reads; every change of selection writes both.
 */
#include "ConfigurationPanel.h"

#include "EditHistory.h"
#include "Player.h"
#include "SongAnalysis.h"
#include "SliderRow.h"

namespace
{
using namespace CommandEntries;

// The A and B buttons share this group, so turning one on turns the other off.
constexpr int configurationRadioGroup = 11;
// Pitch and formant run from -24 to +24 semitones; the continuous controls map their 0 to 1
// proportion onto this span.
constexpr double semitoneRange = 24.0;
// A press of "mix towards A/B" moves the knob by a tenth of its way.
constexpr double mixStep = 0.1;

// Labels history entries, as in "pitch B". Any index other than 0 reads as B.
juce::String nameOf (int configuration)
{
    return configuration == 0 ? "A" : "B";
}
} // namespace

// The readout reads the selection through a callback, so it follows every later change of
// `selected` without being told.
ConfigurationPanel::ConfigurationPanel (PanelContext panelContext, juce::CommandID resetCommand)
    : context (std::move (panelContext)),
      keyReadout (context.player, context.music, [this] { return selected; })
{
    // Ids, names, menus and default keys. The four continuous controls are hidden from the key
    // editor, which also keeps them out of the menus; they arrive through applyFromAnyThread and
    // showValue instead.
    setCommands ({
        { naturaliseCommand, "Naturalise formants", "Let the formants counter the pitch", "Sound", { key ('n') } },
        { selectACommand, "Select A", "Show and edit configuration A", "Sound", { key ('q') } },
        { selectBCommand, "Select B", "Show and edit configuration B", "Sound", { key ('w') } },
        { mixTowardsACommand, "Mix towards A", "Turn the mix a tenth towards A", "Sound", { key ('z') } },
        { mixTowardsBCommand, "Mix towards B", "Turn the mix a tenth towards B", "Sound", { key ('x') } },
        { pitchDownCommand,
          "Pitch down a semitone",
          "Lower the selected configuration's pitch by a semitone",
          "Sound",
          { key (juce::KeyPress::pageDownKey) } },
        { pitchUpCommand,
          "Pitch up a semitone",
          "Raise the selected configuration's pitch by a semitone",
          "Sound",
          { key (juce::KeyPress::pageUpKey) } },
        { pitchDownFineCommand,
          "Pitch down 10 cents",
          "Lower the selected configuration's pitch by 10 cents",
          "Sound",
          { key (juce::KeyPress::pageDownKey, shift) } },
        { pitchUpFineCommand,
          "Pitch up 10 cents",
          "Raise the selected configuration's pitch by 10 cents",
          "Sound",
          { key (juce::KeyPress::pageUpKey, shift) } },
        { tuneToA440Command,
          "Tune to A440",
          "Cancel the recording's tuning in both configurations, so that it sounds at A = 440 Hz; again: "
          "back to its own tuning",
          "Sound",
          { key ('i') } },
        { pitchControlCommand,
          "Pitch",
          "The selected configuration's pitch, over its range",
          "Sound",
          {},
          juce::ApplicationCommandInfo::hiddenFromKeyEditor },
        { formantControlCommand,
          "Formant",
          "The selected configuration's formant, over its range",
          "Sound",
          {},
          juce::ApplicationCommandInfo::hiddenFromKeyEditor },
        { mixControlCommand,
          "Mix",
          "The mix of A and B, over its range",
          "Sound",
          {},
          juce::ApplicationCommandInfo::hiddenFromKeyEditor },
        { partAllCommand, "Part: all", "The selected configuration plays the whole mix", "Part", { key ('u') } },
        { partNoCentreCommand, "Part: no centre", "Take out what sits at the centre", "Part", {} },
        { partCentreCommand, "Part: centre only", "Keep only what sits at the centre", "Part", {} },
        { partPositionCommand, "Part: position", "Keep only what sits at the position of the part row", "Part", {} },
        { noVoiceCommand, "No voice", "Take the voice out (the centre, within the voice's band)", "Part", { key ('v') } },
        { voiceOnlyCommand,
          "Voice only",
          "Keep only the voice (the centre, within the voice's band)",
          "Part",
          { key ('v', shift) } },
        { leftGuitarCommand, "Left guitar", "Keep only what sits well to the left", "Part", { key ('y') } },
        { voiceBandCommand, "Part in the voice band", "Let the part act from 120 to 9000 Hz only", "Part", {} },
        { nextFocusCommand, "Next band focus", "No focus, bass, voice, guitar in turn", "Part", { key ('h') } },
        { partPositionControlCommand,
          "Part position",
          "The selected configuration's part position, left to right",
          "Part",
          {},
          juce::ApplicationCommandInfo::hiddenFromKeyEditor },
    });

    SliderRow::styleName (pitchLabel, "pitch");
    SliderRow::styleName (formantLabel, "formant");
    SliderRow::styleName (mixLabel, "mix");
    mixLabel.setJustificationType (juce::Justification::centred);

    for (auto* slider : { &pitchSlider, &formantSlider })
    {
        slider->labelSet = 1;
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 16);
        // A click on the pitch or formant slider jumps straight to the clicked value.
        slider->setSliderSnapsToMousePosition (true);
        slider->setRange (-semitoneRange, semitoneRange);
        slider->setValue (0.0, juce::dontSendNotification);
    }

    mixSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixSlider.setRange (0.0, 1.0);
    mixSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 16);
    mixSlider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff00ffff));
    // The mix knob does not jump to a click; it changes only when dragged.
    mixSlider.setSliderSnapsToMousePosition (false);

    for (auto* slider : std::initializer_list<juce::Slider*> { &pitchSlider, &formantSlider, &mixSlider })
    {
        // A drag opens one history gesture at its start, so every value it passes through undoes
        // as one step.
        slider->onDragStart = [this] { context.history.beginGesture(); };
        slider->onValueChange = [this, slider] { sliderMoved (*slider); };
    }

    // The buttons only ask; the panel shows which configuration is selected.
    for (auto* button : { &aButton, &bButton })
        button->setRadioGroupId (configurationRadioGroup);

    aButton.setToggleState (true, juce::dontSendNotification);
    // The buttons invoke commands rather than changing state, so clicks, keys and menu items all
    // share perform's history gesture.
    aButton.onClick = [this] { context.commands.invokeDirectly (selectACommand, false); };
    bButton.onClick = [this] { context.commands.invokeDirectly (selectBCommand, false); };
    naturaliseButton.onClick = [this] { context.commands.invokeDirectly (naturaliseCommand, false); };
    resetButton.onClick = [this, resetCommand] { context.commands.invokeDirectly (resetCommand, false); };

    naturaliseButton.setTooltip ("Slide the formants to counter the pitch to help naturalise speech more closely. [N]");
    resetButton.setTooltip ("Reset pitch, formant, speed, mix and the play range; loops and markers stay [R]");
    aButton.setTooltip ("Select 'A' configuration");
    bButton.setTooltip ("Select 'B' configuration");
    mixSlider.setTooltip ("Mix A to B amount");
    pitchSlider.setTooltip ("Pitch shift in semi-tones. Use SHIFT to remove snapping");
    formantSlider.setTooltip ("Formant shift in semi-tones. Use SHIFT to remove snapping");

    // Later children lie above earlier ones: each slider must sit above its label to get the
    // mouse where they overlap.
    for (auto* child : std::initializer_list<juce::Component*> { &formantLabel, &pitchLabel, &pitchSlider, &formantSlider,
                                                                 &naturaliseButton, &resetButton, &mixLabel, &mixSlider,
                                                                 &aButton, &bButton, &keyReadout, &partRow })
        addAndMakeVisible (child);
}

// After placing both rows, the key readout goes beside the pitch value at a fixed height of 20
// pixels, centred where it was placed.
void ConfigurationPanel::layOutRows (juce::Rectangle<int> pitchRow, juce::Rectangle<int> formantRow, int windowWidth)
{
    SliderRow::place (pitchSlider, pitchLabel, pitchRow, windowWidth);
    SliderRow::place (formantSlider, formantLabel, formantRow, windowWidth);
    SliderRow::placeBesideValue (pitchSlider, keyReadout, pitchRow);
    // One line on the name's line, squeezed rather than wrapped over the formant row.
    keyReadout.setBounds (keyReadout.getBounds().withSizeKeepingCentre (keyReadout.getWidth(), 20));
}

void ConfigurationPanel::layOutButtons (juce::Rectangle<int> naturaliseArea, juce::Rectangle<int> resetArea)
{
    naturaliseButton.setBounds (naturaliseArea);
    resetButton.setBounds (resetArea);
}

void ConfigurationPanel::layOutSelection (juce::Rectangle<int> abColumn, juce::Rectangle<int> mixArea)
{
    // B takes the lower half and A the rest, so an odd height favours A: 41 pixels give B 20 and A
    // 21.
    const auto half = abColumn.getHeight() / 2;
    bButton.setBounds (abColumn.removeFromBottom (half));
    aButton.setBounds (abColumn);
    // The label takes 14 pixels, or the whole area if it is shorter, and the knob gets what is
    // left.
    mixLabel.setBounds (mixArea.removeFromTop (juce::jmin (14, mixArea.getHeight())));
    mixSlider.setBounds (mixArea);
}

void ConfigurationPanel::describeState (juce::CommandID id, juce::ApplicationCommandInfo& info)
{

    if (id == naturaliseCommand)
        info.setTicked (naturaliseButton.getToggleState());
    else if (id == selectACommand || id == selectBCommand)
        info.setTicked (selected == (id == selectACommand ? 0 : 1));
    else if (id == tuneToA440Command)
    {
        // Tune to A440 can act while it is already on, to turn it off, or once the analysis has
        // found a tuning. Before the analysis exists, or when it found none, the command is greyed
        // out.
        const auto& analysis = context.music.getAnalysis();
        info.setTicked (isTunedToA440());
        info.setActive (isTunedToA440() || (analysis.has_value() && analysis->tuningCents.has_value()));
    }
    else if (id >= partAllCommand && id <= partPositionCommand)
        info.setTicked (partRow.get (selected).part == (int) (id - partAllCommand));
    else if (id == voiceBandCommand)
        info.setTicked (partRow.voiceBandIsOn());
}

bool ConfigurationPanel::perform (const InvocationInfo& info)
{
    // The step is clamped to plus or minus 24 semitones: from 23.5, a semitone up gives 24, not
    // 24.5.
    const auto stepPitch = [this] (double semitones)
    { setPitch (selected, juce::jlimit (-semitoneRange, semitoneRange, configs[(size_t) selected].pitch + semitones)); };

    // The gesture opens before any change, so everything a command sets, such as a pitch step and
    // the naturalised formant that follows it, undoes together.
    context.history.beginGesture();

    switch (info.commandID)
    {
        case naturaliseCommand: setNaturalise (! naturaliseButton.getToggleState()); return true;
        case selectACommand: select (0); return true;
        case selectBCommand: select (1); return true;
        // The mix moves by 0.1 and stays within 0 to 1: from 0.95, a step towards B gives 1.0.
        case mixTowardsACommand: setMix (juce::jmax (0.0, mix - mixStep)); return true;
        case mixTowardsBCommand: setMix (juce::jmin (1.0, mix + mixStep)); return true;
        case pitchDownCommand: stepPitch (-1.0); return true;
        case pitchUpCommand: stepPitch (1.0); return true;
        case pitchDownFineCommand: stepPitch (-0.1); return true;
        case pitchUpFineCommand: stepPitch (0.1); return true;
        case tuneToA440Command: toggleTuneToA440(); return true;
        case partAllCommand:
        case partNoCentreCommand:
        case partCentreCommand:
        // The command's offset from partAllCommand is the part number, the same offset
        // describeState compares against to tick it.
        case partPositionCommand: partRow.choosePart ((int) (info.commandID - partAllCommand)); return true;
        case noVoiceCommand: partRow.usePreset (PartSettings::noVoice()); return true;
        case voiceOnlyCommand: partRow.usePreset (PartSettings::voiceOnly()); return true;
        case leftGuitarCommand: partRow.usePreset (PartSettings::leftGuitar()); return true;
        case voiceBandCommand: partRow.toggleVoiceBand(); return true;
        case nextFocusCommand: partRow.nextFocus(); return true;
        default: return false;
    }
}

// Only the sliders' onValueChange reaches here. The setters update sliders with
// dontSendNotification, so their own changes never come back through this path.
void ConfigurationPanel::sliderMoved (juce::Slider& slider)
{
    // A typed value or a turn of the wheel is a step of its own; a drag began its step.
    if (! slider.isMouseButtonDown())
        context.history.beginGesture();

    if (&slider == &pitchSlider)
        setPitch (selected, pitchSlider.getValue());
    else if (&slider == &formantSlider)
        setFormant (selected, formantSlider.getValue());
    else
        setMix (mixSlider.getValue());
}

void ConfigurationPanel::setPitch (int c, double semitones)
{
    const auto before = configs[(size_t) c].pitch;
    configs[(size_t) c].pitch = semitones;
    context.player.setPitch (c, (float) semitones);

    // Only the selected configuration is on the sliders; changing the other one just stores it and
    // passes it to the player.
    if (c == selected)
    {
        pitchSlider.setValue (semitones, juce::dontSendNotification);
        keyReadout.refresh();
    }

    // The history callback reapplies the value through setPitch, so the player, the slider, the
    // readout and any naturalised formant are restored together.
    context.history.record<double> ("pitch " + nameOf (c), before, semitones,
                                    [this, c] (const double& v) { setPitch (c, v); });

    // With naturalise on, the formant takes the negated pitch: a pitch of +3 gives a formant of
    // -3. It is recorded as its own entry within the same gesture.
    if (naturaliseButton.getToggleState())
        setFormant (c, -semitones);
}

void ConfigurationPanel::setFormant (int c, double semitones)
{
    const auto before = configs[(size_t) c].formant;
    configs[(size_t) c].formant = semitones;
    context.player.setFormant (c, (float) semitones);

    if (c == selected)
        formantSlider.setValue (semitones, juce::dontSendNotification);

    context.history.record<double> ("formant " + nameOf (c), before, semitones,
                                    [this, c] (const double& v) { setFormant (c, v); });
}

// Fine tuning has no slider. The readout is refreshed whichever configuration changed.
void ConfigurationPanel::setFineTune (int c, double cents)
{
    const auto before = configs[(size_t) c].fineCents;
    configs[(size_t) c].fineCents = cents;
    context.player.setFineTune (c, (float) cents);
    keyReadout.refresh();
    context.history.record<double> ("fine tuning " + nameOf (c), before, cents,
                                    [this, c] (const double& v) { setFineTune (c, v); });
}

bool ConfigurationPanel::isTunedToA440() const
{
    // Read from the stored values: a non-zero fine tuning in either configuration counts as tuned.
    return configs[0].fineCents != 0.0 || configs[1].fineCents != 0.0;
}

void ConfigurationPanel::toggleTuneToA440()
{
    const auto& analysis = context.music.getAnalysis();

    // Turning on needs a measured tuning. The notice tells an analysis not yet finished apart from
    // one that found no tuning.
    if (! isTunedToA440() && ! (analysis.has_value() && analysis->tuningCents.has_value()))
    {
        context.showNotice (analysis.has_value() ? "No tuning was found in this recording"
                                                 : "The recording's tuning is not known yet");
        return;
    }

    // Turning off sets 0 in both configurations. Turning on cancels the measured tuning: a
    // recording at +15 cents gets -15. The dereference is reached only after the check above has
    // found a tuning.
    const auto cents = isTunedToA440() ? 0.0 : -*analysis->tuningCents;

    for (int c = 0; c < 2; ++c)
        setFineTune (c, cents);
}

void ConfigurationPanel::setMix (double amount)
{
    const auto before = mix;
    mix = amount;
    context.player.setMix ((float) amount);
    mixSlider.setValue (amount, juce::dontSendNotification);
    context.history.record<double> ("mix", before, amount, [this] (const double& v) { setMix (v); });
}

void ConfigurationPanel::select (int configuration)
{
    // selectedAtomic is written with selected, so controls applied off the message thread act on
    // the configuration now shown.
    const auto before = selected;
    selected = configuration;
    selectedAtomic = configuration;
    partRow.select (configuration);
    showSelected();
    context.history.record<int> ("selection", before, configuration, [this] (const int& c) { select (c); });
}

void ConfigurationPanel::setNaturalise (bool on)
{
    const auto before = naturaliseButton.getToggleState();
    naturaliseButton.setToggleState (on, juce::dontSendNotification);
    context.history.record<bool> ("naturalise", before, on, [this] (const bool& v) { setNaturalise (v); });

    // Turning naturalise on corrects the selected configuration's formant at once. The other
    // configuration follows only when its pitch next changes. Turning it off leaves both formants
    // as they are.
    if (on)
        setFormant (selected, -configs[(size_t) selected].pitch);
}

void ConfigurationPanel::showSelected()
{
    aButton.setToggleState (selected == 0, juce::dontSendNotification);
    bButton.setToggleState (selected == 1, juce::dontSendNotification);
    // Controls are set without notifications, so showing a configuration neither records history
    // nor calls the player.
    pitchSlider.setValue (configs[(size_t) selected].pitch, juce::dontSendNotification);
    formantSlider.setValue (configs[(size_t) selected].formant, juce::dontSendNotification);
    keyReadout.refresh();
}

// Pitch, formant, part, mix and selection go back to their defaults, each with its own history
// entry. Fine tuning and the naturalise toggle are left as they are.
void ConfigurationPanel::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        // With naturalise on, this also sets the formant to the negated pitch; the setFormant call
        // that follows sets it to 0 in any case.
        setPitch (c, 0.0);
        setFormant (c, 0.0);
        partRow.set (c, {});
    }

    setMix (0.0);
    select (0);
}

// The part settings come from the part row, which keeps them for both configurations.
void ConfigurationPanel::captureInto (SoundSettings& sound) const
{
    for (size_t c = 0; c < 2; ++c)
    {
        sound.pitch[c] = configs[c].pitch;
        sound.formant[c] = configs[c].formant;
        sound.fineCents[c] = configs[c].fineCents;
        sound.part[c] = partRow.get ((int) c);
    }

    sound.selectedConfiguration = selected;
    sound.mix = mix;
    sound.naturalise = naturaliseButton.getToggleState();
}

void ConfigurationPanel::showFrom (const SoundSettings& sound)
{
    // The player is told by whoever restores the session; this only shows it.
    for (size_t c = 0; c < 2; ++c)
        configs[c] = { sound.pitch[c], sound.formant[c], sound.fineCents[c] };

    // Both copies of the selection are set. Nothing here is recorded in the history.
    selected = sound.selectedConfiguration;
    selectedAtomic = selected;
    mix = sound.mix;
    mixSlider.setValue (mix, juce::dontSendNotification);
    naturaliseButton.setToggleState (sound.naturalise, juce::dontSendNotification);
    partRow.showFrom (sound.part);
    partRow.select (selected);
    showSelected();
}

// Touches only the player, the part row and the atomic selection, never the controls or the
// history; showValue brings those into step on the message thread.
void ConfigurationPanel::applyFromAnyThread (juce::CommandID id, float proportion) noexcept
{
    // A proportion of 0.5 gives 0 semitones, 0.75 gives +12 and 0 gives -24.
    const auto semitones = (float) (-semitoneRange + 2.0 * semitoneRange * proportion);

    if (id == pitchControlCommand)
        context.player.setPitch (selectedAtomic.load(), semitones);
    else if (id == formantControlCommand)
        context.player.setFormant (selectedAtomic.load(), semitones);
    else if (id == mixControlCommand)
        context.player.setMix (proportion);
    else if (id == partPositionControlCommand)
        partRow.setPositionFromAnyThread (selectedAtomic.load(), proportion);
}

void ConfigurationPanel::showValue (juce::CommandID id, float proportion)
{
    // The player already has the value; setting it again through the usual path also keeps the
    // configuration, the naturalised formant and the undo history in step.
    const auto semitones = -semitoneRange + 2.0 * semitoneRange * proportion;

    // Pitch and formant go through the usual setters, so history and naturalise behave as they do
    // for a slider move. The part position only updates what the row shows.
    if (id == pitchControlCommand)
        setPitch (selected, semitones);
    else if (id == formantControlCommand)
        setFormant (selected, semitones);
    else if (id == mixControlCommand)
        setMix (proportion);
    else if (id == partPositionControlCommand)
        partRow.showPosition (proportion);
}
