#pragma once

#include "SnapSlider.h"

// The speed control. Its value v (-24 ... 24) counts equal-tempered steps of speed: v >= 0 is
// forwards from 100 % to 400 %, v in -12 ... 0 forwards from 25 % to 100 %, and further down
// the scale turns backwards, reaching -100 % at v = -24. Mouse values snap to half a percent
// of speed; the text box shows and takes percentages, a leading "-" meaning backwards.
class TimeSlider : public SnapSlider
{
public:
    TimeSlider() = default;
    ~TimeSlider() override;

    // Speed in percent for a control value; also records whether it lies on the backwards
    // part of the scale.
    double percentForValue (double value);

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    juce::CriticalSection reverseLock;

    // The value most recently converted lies on the backwards part of the scale.
    bool reversed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSlider)
};
