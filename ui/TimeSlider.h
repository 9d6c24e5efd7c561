#pragma once

#include "SnapSlider.h"

#include <functional>

// The speed control. Its value runs over the slider's range; what a value means as a speed comes
// from the scale it is given, so the widget knows no player: the text box shows and takes
// percentages, a leading "-" meaning backwards, and mouse values snap to half a percent of speed.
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

    // Speed in percent for a control value, without its direction.
    double percentForValue (double value) const { return scale.read (value).percent; }

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    const Scale scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSlider)
};
