#pragma once

#include "SnapSlider.h"

#include <functional>
#include <optional>

// The speed control. Its value runs over the slider's range; what a value means as a speed comes
// from the scale it is given, so the widget knows no player: the text box shows and takes
// percentages, a leading "-" meaning backwards, and mouse values snap to half a percent of speed.
// Once the song's tempo is known it also takes a tempo ("90 bpm"): the speed that plays the song
// at it.
class TimeSlider : public SnapSlider
{
public:
    // How the slider reads its values as speeds, and the slowest speed either way (typed speeds
    // closer to zero are read as it). Plain functions, safe on any thread.
    struct Scale
    {
        struct Reading
        {
            double percent;
            bool backwards;
        };

        std::function<Reading (double value)> read;
        std::function<double (double ratio, bool backwards)> valueFor;
        double slowestPercent;
    };

    explicit TimeSlider (Scale scale);
    ~TimeSlider() override;

    // The song's tempo in beats a minute; absent while unknown, when a typed tempo changes nothing.
    void setSongTempo (std::optional<double> bpm) { songTempo = bpm; }

    // Speed in percent for a control value, without its direction.
    double percentForValue (double value) const { return scale.read (value).percent; }

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    const Scale scale;
    std::optional<double> songTempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSlider)
};
