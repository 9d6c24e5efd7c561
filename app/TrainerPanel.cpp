/*
 * Builds the speed trainer's controls from a list of fields. Each field is a label and a stepping
 * slider, paired with a reader and a writer of one TrainerSettings member, so showSettings and
 * getSettings walk the same list in opposite directions. Any slider or switch change rebuilds the
 * whole settings through getSettings and hands them to settingsChanged. The train button only
 * reports its toggle state through switched. showProgress mirrors what the player reports into the
 * button and a status line, and resized lays the fields in rows of four above the switches and
 * status.
 */
#include "TrainerPanel.h"

#include <array>
#include <numeric>

#include "Palette.h"

namespace
{
// Fields run left to right in rows of four, so the seven fields fill one row and three cells of
// the next.
constexpr int fieldsPerRow = 4;
constexpr int rowHeight = 26;
}

TrainerPanel::TrainerPanel (std::function<void (const TrainerSettings&)> onChange, std::function<void (bool)> onSwitch)
    : settingsChanged (std::move (onChange)),
      switched (std::move (onSwitch))
{
    using T = TrainerSettings;
    // Field order fixes both the layout and the index getField takes: index 0 is "from %" and
    // index 3 is "passes/step".
    addField (
        "from %", T::slowestPercent, T::fastestPercent, 0.5, [] (const T& t) { return t.startPercent; },
        [] (T& t, double v) { t.startPercent = v; });
    addField (
        "to %", T::slowestPercent, T::fastestPercent, 0.5, [] (const T& t) { return t.targetPercent; },
        [] (T& t, double v) { t.targetPercent = v; });
    addField (
        "step %", T::smallestStep, T::largestStep, 0.5, [] (const T& t) { return t.stepPercent; },
        [] (T& t, double v) { t.stepPercent = v; });
    // Counts step by 1 and are rounded to int as they are written back.
    addField (
        "passes/step", 1, T::mostPassesPerStep, 1, [] (const T& t) { return (double) t.passesPerStep; },
        [] (T& t, double v) { t.passesPerStep = juce::roundToInt (v); });
    addField (
        "gap s", 0, T::longestGapSeconds, 0.05, [] (const T& t) { return t.gapSeconds; },
        [] (T& t, double v) { t.gapSeconds = v; });
    addField (
        "clicks", 0, T::mostCountInClicks, 1, [] (const T& t) { return (double) t.countInClicks; },
        [] (T& t, double v) { t.countInClicks = juce::roundToInt (v); });
    addField (
        "BPM", T::slowestBpm, T::fastestBpm, 1, [] (const T& t) { return t.countInBpm; },
        [] (T& t, double v) { t.countInBpm = v; });

    everyRepeat.setColour (juce::ToggleButton::textColourId, Palette::detail);
    everyRepeat.setTooltip ("Count in again before every repeat, after the gap");
    // Each switch sends the full settings, as the fields do, so every change arrives as a whole
    // TrainerSettings.
    everyRepeat.onClick = [this] { settingsChanged (getSettings()); };
    addAndMakeVisible (everyRepeat);

    clickTrack.setColour (juce::ToggleButton::textColourId, Palette::detail);
    clickTrack.setTooltip ("Click on the song's beats while each pass plays, at its speed (once the beats are known)");
    clickTrack.onClick = [this] { settingsChanged (getSettings()); };
    addAndMakeVisible (clickTrack);

    // The button toggles itself on click. showProgress then sets it to whether the trainer is
    // installed, so a trainer that did not start shows the button off again.
    trainButton.setClickingTogglesState (true);
    trainButton.setTooltip ("Loop the play range from the first speed to the target, a step per pass");
    trainButton.onClick = [this] { switched (trainButton.getToggleState()); };
    addAndMakeVisible (trainButton);

    status.setColour (juce::Label::textColourId, Palette::heading);
    addAndMakeVisible (status);

    // Fills the controls from a default TrainerSettings without notifications, so construction
    // calls no callback.
    showSettings ({});
}

void TrainerPanel::addField (const juce::String& text, double low, double high, double interval,
                             std::function<double (const TrainerSettings&)> read,
                             std::function<void (TrainerSettings&, double)> write)
{
    // Fields are held by pointer, so their label and slider, registered as child components, keep
    // their addresses as the vector grows.
    auto field = std::make_unique<Field>();
    field->label.setText (text, juce::dontSendNotification);
    field->label.setColour (juce::Label::textColourId, Palette::detail);
    field->label.setJustificationType (juce::Justification::centredRight);
    field->slider.setSliderStyle (juce::Slider::IncDecButtons);
    field->slider.setIncDecButtonsMode (juce::Slider::incDecButtonsNotDraggable);
    // Puts a 48-pixel text box left of the buttons, 4 pixels shorter than the row.
    field->slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 48, rowHeight - 4);
    field->slider.setRange (low, high, interval);
    // Captures the panel, not the field: a change in any field is reported as the whole settings.
    field->slider.onValueChange = [this] { settingsChanged (getSettings()); };
    field->read = std::move (read);
    field->write = std::move (write);

    addAndMakeVisible (field->label);
    addAndMakeVisible (field->slider);
    fields.push_back (std::move (field));
}

void TrainerPanel::showSettings (const TrainerSettings& settings)
{
    // Without notifications, showing settings does not echo them back through settingsChanged.
    for (auto& field : fields)
        field->slider.setValue (field->read (settings), juce::dontSendNotification);

    everyRepeat.setToggleState (settings.countInBeforeEachRepeat, juce::dontSendNotification);
    clickTrack.setToggleState (settings.clickTrack, juce::dontSendNotification);
}

TrainerSettings TrainerPanel::getSettings() const
{
    // Starts from defaults; each field overwrites its own member, and members no field covers keep
    // their default.
    TrainerSettings settings;

    for (auto& field : fields)
        field->write (settings, field->slider.getValue());

    settings.countInBeforeEachRepeat = everyRepeat.getToggleState();
    settings.clickTrack = clickTrack.getToggleState();
    return settings;
}

void TrainerPanel::showProgress (const PassInterlude::Progress& progress)
{
    // The switch follows whether the trainer is installed, not the user's last click.
    trainButton.setToggleState (progress.installed, juce::dontSendNotification);

    if (! progress.installed)
    {
        status.setText ("off", juce::dontSendNotification);
        return;
    }

    // Formats the speed with at most one decimal and no trailing zeros: 87.5 stays 87.5, and 90.0
    // becomes 90 before " %" is added.
    const auto speed = juce::String (progress.speedPercent, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " %";
    juce::String text;

    // The playing and tail phases share one text; waiting names the speed the first pass will use.
    switch (progress.phase)
    {
        case PassInterlude::Phase::waiting: text = "ready: starts with play at " + speed; break;
        case PassInterlude::Phase::countingIn: text = "counting in, then pass 1 at " + speed; break;
        case PassInterlude::Phase::between:
            text = "gap, then pass " + juce::String (progress.pass) + " at " + speed;
            break;
        case PassInterlude::Phase::playing:
        case PassInterlude::Phase::tail: text = "pass " + juce::String (progress.pass) + " at " + speed; break;
    }

    // " (target)" marks a pass at the target speed, but not while the trainer is still waiting to
    // start.
    status.setText (text + (progress.atTarget && progress.phase != PassInterlude::Phase::waiting ? " (target)" : ""),
                    juce::dontSendNotification);
}

void TrainerPanel::resized()
{
    // Each column's labels take the width of their longest words, and the values share what is
    // left: at the window's smallest a short label leaves its value room and a long one still
    // reads whole.
    std::array<int, (size_t) fieldsPerRow> labelWidths {};
    // Each column takes its widest label. For example, column 0 takes the wider of "from %" and
    // "gap s", padded by 2 pixels.
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& label = fields[i]->label;
        const auto wordsWidth = label.getFont().getStringWidth (label.getText())
                                + label.getBorderSize().getLeftAndRight();
        auto& width = labelWidths[i % (size_t) fieldsPerRow];
        width = juce::jmax (width, wordsWidth + 2);
    }

    auto area = getLocalBounds();
    const auto labelsWidth = std::accumulate (labelWidths.begin(), labelWidths.end(), 0);
    // Splits what the labels leave evenly among the four columns. A 600-pixel panel with 200
    // pixels of labels gives 100 per value, and a panel narrower than its labels gives 0.
    const auto valueWidth = juce::jmax (0, area.getWidth() - labelsWidth) / fieldsPerRow;
    juce::Rectangle<int> row;

    for (size_t i = 0; i < fields.size(); ++i)
    {
        // A new row starts at every fourth field; rows step down by rowHeight + 4 but are
        // rowHeight tall.
        if (i % (size_t) fieldsPerRow == 0)
            row = area.removeFromTop (rowHeight + 4).withHeight (rowHeight);

        fields[i]->label.setBounds (row.removeFromLeft (labelWidths[i % (size_t) fieldsPerRow]));
        // Narrows the slider by 2 pixels on each side.
        fields[i]->slider.setBounds (row.removeFromLeft (valueWidth).reduced (2, 0));
    }

    // The last row's free cell holds the repeat switch.
    everyRepeat.setBounds (row.reduced (4, 0));

    // Below the rows, after a 6-pixel gap, come the train button, the click track switch and the
    // status line, which takes whatever width is left.
    auto bottom = area.removeFromTop (rowHeight + 8).withTrimmedTop (6);
    trainButton.setBounds (bottom.removeFromLeft (90));
    clickTrack.setBounds (bottom.removeFromLeft (110).withTrimmedLeft (8));
    status.setBounds (bottom.withTrimmedLeft (8));
}
