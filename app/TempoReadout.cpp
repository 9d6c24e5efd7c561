/*
 * Shows the song's tempo and the tempo at the current speed as a label's text. A timer calls
 * refresh, which reads the player's speed control and the analysis grid, and describe builds the
 * text.
 */
#include "TempoReadout.h"

#include "Palette.h"
#include "SpeedScale.h"

TempoReadout::TempoReadout (const Player& p, const SongAnalysis& m)
    : player (p),
      music (m)
{
    setColour (juce::Label::textColourId, Palette::heading);
    setJustificationType (juce::Justification::centredLeft);
    setMinimumHorizontalScale (0.8f);
    // A readout only, so clicks pass to the components beneath it.
    setInterceptsMouseClicks (false, false);
    startTimer (refreshIntervalMs);
}

TempoReadout::~TempoReadout()
{
    stopTimer();
}

juce::String TempoReadout::describe (std::optional<double> songBpm, double speedPercent)
{
    if (! songBpm.has_value())
        return "no steady beat";

    // The tempo is rounded to a whole BPM.
    const auto song = juce::String (juce::roundToInt (*songBpm)) + " BPM";

    // Shown to the percent, the speed is the original one within half a percent.
    if (std::abs (std::abs (speedPercent) - 100.0) < 0.5)
        return song;

    // 112 BPM at -80 % gives 89.6, shown as "90 BPM at -80 %"; the tempo uses the magnitude and
    // the percent keeps its sign.
    return song + juce::String::fromUTF8 (" \xe2\x86\x92 ")
           + juce::String (juce::roundToInt (*songBpm * std::abs (speedPercent) / 100.0)) + " BPM at "
           + juce::String (juce::roundToInt (speedPercent)) + " %";
}

void TempoReadout::refresh()
{
    juce::String text;

    // Nothing while the analysis runs (its progress is over the overview) or before a file.
    if (music.getAnalysis().has_value() || music.getGrid().has_value())
    {
        const auto speed = playbackSpeedForControl (player.getSpeedControl());
        const auto grid = music.getGrid();
        text = describe (grid.has_value() ? std::optional<double> (grid->getBpm()) : std::nullopt,
                         speed.backwards ? -speed.percent : speed.percent);
    }

    // Set only on a change, so the 100 ms timer does not reset the text each time.
    if (getText() != text)
        setText (text, juce::dontSendNotification);
}
