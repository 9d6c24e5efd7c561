#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A linear parameter slider whose mouse values land on half-semitone steps. Holding Shift
// while dragging or turning the wheel moves freely; a value typed into the text box is
// taken exactly as typed.
class SnapSlider : public juce::Slider
{
public:
    SnapSlider() = default;
    ~SnapSlider() override;

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    // Which row of scale labels the look and feel draws under the track:
    // 0 (or less) = speed labels, 1 = semitone labels.
    int labelSet = 0;

protected:
    // The integer nearest to x; a value lying exactly halfway goes up, towards +infinity.
    static double nearestHalfUp (double x);

    // True for the move that immediately follows text entry. The framework hands the parsed
    // text straight to snapValue, which consumes the flag, so typed values are never snapped.
    bool skipNextSnap = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapSlider)
};
