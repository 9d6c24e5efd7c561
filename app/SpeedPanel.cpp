/*
 * Owns the speed row and keeps the user's speed control, a value from -24 to 24, in `control`.
 * Every change from the slider, a nudge key, a MIDI value or an undo goes through setControl,
 * which tells the player and records a history entry. While the trainer plays a pass, the slider
 * shows the pass's speed instead, and the tempo readout beside it is placed by SliderRow. A MIDI
 * value reaches the player first through applyFromAnyThread, then the row through showValue.
 */
#include "SpeedPanel.h"

#include "EditHistory.h"
#include "SliderRow.h"
#include "SpeedScale.h"
#include "SpeedSliderScale.h"

namespace
{
using namespace CommandEntries;

// The slider and a MIDI proportion both map onto -24 to 24, and 0 is the original speed, which
// reset uses.
constexpr double controlRange = 24.0;
} // namespace

SpeedPanel::SpeedPanel (PanelContext panelContext)
    : context (std::move (panelContext)),
      speedSlider (speedSliderScale()),
      tempo (context.player, context.music)
{
    // The four nudge commands take the up and down keys, with shift for the five percent steps;
    // the MIDI command has no key and is hidden from the key editor.
    setCommands ({
        { speedDownCommand,
          "Slower by 1 %",
          "Speed down by one percent of the original",
          "Speed",
          { key (juce::KeyPress::downKey) } },
        { speedUpCommand, "Faster by 1 %", "Speed up by one percent of the original", "Speed", { key (juce::KeyPress::upKey) } },
        { speedDownMoreCommand,
          "Slower by 5 %",
          "Speed down by five percent of the original",
          "Speed",
          { key (juce::KeyPress::downKey, shift) } },
        { speedUpMoreCommand,
          "Faster by 5 %",
          "Speed up by five percent of the original",
          "Speed",
          { key (juce::KeyPress::upKey, shift) } },
        { speedControlCommand,
          "Speed",
          "The speed, over the slider's range",
          "Speed",
          {},
          juce::ApplicationCommandInfo::hiddenFromKeyEditor },
    });

    SliderRow::styleName (speedLabel, "speed");
    speedSlider.labelSet = 0;
    speedSlider.setRange (-controlRange, controlRange);
    speedSlider.setValue (0.0, juce::dontSendNotification);
    speedSlider.setSliderSnapsToMousePosition (true);
    speedSlider.setTextValueSuffix ("%");
    // Wide enough for "-100.000%" with room on both sides; at the others' width it touched the
    // box's edges.
    speedSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 16);
    speedSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffb0c4de));
    speedSlider.setTooltip ("Speed in percent of original. Use SHIFT to remove snapping");
    // A drag opens one gesture at its start, so every value it passes through falls into that
    // gesture.
    speedSlider.onDragStart = [this] { context.history.beginGesture(); };
    speedSlider.onValueChange = [this]
    {
        // A change made without the mouse held, such as a value typed in the box, opens a gesture
        // of its own.
        if (! speedSlider.isMouseButtonDown())
            context.history.beginGesture();

        setControl (speedSlider.getValue());
    };

    addAndMakeVisible (speedLabel);
    addAndMakeVisible (speedSlider);
    addAndMakeVisible (tempo);
    // The player reports trainer progress and the analysis reports a new tempo grid; both are
    // removed in the destructor.
    context.player.addListener (this);
    context.music.addListener (this);
}

SpeedPanel::~SpeedPanel()
{
    context.music.removeListener (this);
    context.player.removeListener (this);
}

void SpeedPanel::layOutRow (juce::Rectangle<int> row, int windowWidth)
{
    SliderRow::place (speedSlider, speedLabel, row, windowWidth);
    SliderRow::placeBesideValue (speedSlider, tempo, row);
}

void SpeedPanel::analysisChanged()
{
    const auto& grid = context.music.getGrid();
    // Without a grid, the slider gets no song tempo.
    speedSlider.setSongTempo (grid.has_value() ? std::optional<double> (grid->getBpm()) : std::nullopt);
    tempo.refresh();
}

bool SpeedPanel::perform (const InvocationInfo& info)
{
    // Opened before the switch, so it also runs for a command this panel does not handle.
    context.history.beginGesture();

    switch (info.commandID)
    {
        case speedDownCommand: nudge (-1.0); return true;
        case speedUpCommand: nudge (1.0); return true;
        case speedDownMoreCommand: nudge (-5.0); return true;
        case speedUpMoreCommand: nudge (5.0); return true;
        default: return false;
    }
}

void SpeedPanel::nudge (double percentagePoints)
{
    // Backwards, "faster" is faster backwards too; each way stays within what the control reaches.
    const auto reading = speedForValue (control);
    const auto fastest = reading.backwards ? SpeedReach::fastestBackwards : SpeedReach::fastest;
    const auto percent = juce::jlimit (SpeedReach::slowest, fastest, reading.percent + percentagePoints);
    setControl (speedValueForPercent (reading.backwards ? -percent : percent));
}

void SpeedPanel::setControl (double value)
{
    // The old value is kept for the history entry, whose undo calls setControl with it again.
    const auto before = control;
    control = value;
    context.player.setSpeedControl ((float) value);

    // While a trainer pass shows on the slider, only `control` and the player change, so the
    // pass's speed stays shown until trainerProgressed restores `control`.
    if (! showingTrainer)
        speedSlider.setValue (value, juce::dontSendNotification);

    context.history.record<double> ("speed", before, value, [this] (const double& v) { setControl (v); });
}

void SpeedPanel::reset()
{
    setControl (0.0);
}

double SpeedPanel::getSpeedPercent() const
{
    // Read from `control` and not from the player, so a trainer pass never reaches the session: 80
    // % backwards gives -80.
    const auto speed = playbackSpeedForControl ((float) control);
    return speed.backwards ? -speed.percent : speed.percent;
}

void SpeedPanel::showSpeedPercent (double percent)
{
    // Touches neither the player nor the history; it only shows a stored speed.
    control = controlForPlaybackPercent (percent);
    speedSlider.setValue (control, juce::dontSendNotification);
}

void SpeedPanel::applyFromAnyThread (juce::CommandID id, float proportion) noexcept
{
    // A proportion of 0.75 gives 12. Only the player is set here; the slider and history are left
    // to showValue on the message thread.
    if (id == speedControlCommand)
        context.player.setSpeedControl ((float) (-controlRange + 2.0 * controlRange * proportion));
}

void SpeedPanel::showValue (juce::CommandID id, float proportion)
{
    if (id == speedControlCommand)
        setControl (-controlRange + 2.0 * controlRange * proportion);
}

void SpeedPanel::trainerProgressed (const PassInterlude::Progress& progress)
{
    // While the trainer waits, or once it is removed, the slider goes back to the user's control.
    showingTrainer = progress.installed && progress.phase != PassInterlude::Phase::waiting;
    speedSlider.setValue (showingTrainer ? (double) controlForPlaybackPercent (progress.speedPercent) : control,
                          juce::dontSendNotification);
}
