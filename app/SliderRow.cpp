/*
 * Lays out a slider row's name and a note beside its value from the slider's own geometry. Both
 * labels are bounded by the x positions of the tick numbers and of the centred value box, which
 * come from the slider's value-to-pixel mapping, so the labels follow the slider whatever its
 * range or width.
 */
#include "SliderRow.h"

#include "Palette.h"
#include "VelmarLookAndFeel.h"

void SliderRow::styleName (juce::Label& name, const juce::String& text)
{
    name.setText (text, juce::dontSendNotification);
    name.setColour (juce::Label::textColourId, Palette::heading);
    name.setJustificationType (juce::Justification::centredRight);
    // How far a name may be squeezed in a narrow window before the layout hides it.
    name.setMinimumHorizontalScale (0.7f);
}

namespace
{
constexpr int gap = 4;

// The five ticks stand at equal steps over the range, the middle one unlabelled.
int tickX (const juce::Slider& slider, double fractionOfRange)
{
    // For a range of -24 to 24, a fraction of 0.25 gives the value -12. getPositionOfValue is
    // measured from the slider's left edge, so the slider's x is added.
    const auto value = slider.getMinimum() + fractionOfRange * (slider.getMaximum() - slider.getMinimum());
    return slider.getX() + juce::roundToInt (slider.getPositionOfValue (value));
}
} // namespace

void SliderRow::place (juce::Slider& slider, juce::Label& name, juce::Rectangle<int> row, int windowWidth)
{
    slider.setBounds (row.reduced (0, 6));
    const auto tickX = [&slider] (double fraction) { return ::tickX (slider, fraction); };
    // A tick's number is centred on its tick, so the number under the 0.25 tick ends half a scale
    // label width to the right of it; the gap keeps the name clear of it.
    const auto freeLeft = tickX (0.25) + juce::roundToInt (VelmarLookAndFeel::scaleLabelWidth * 0.5f) + gap;
    // The text box is centred under the slider, so its left edge lies half the difference of the
    // two widths in from the slider's left.
    const auto valueBoxLeft = slider.getX() + (slider.getWidth() - slider.getTextBoxWidth()) / 2;
    const auto freeRight = juce::jmin (tickX (0.5), valueBoxLeft) - gap;

    const auto border = name.getBorderSize().getLeftAndRight();
    const auto textWidth = name.getFont().getStringWidthFloat (name.getText());
    const auto preferredRight = windowWidth / 2 - 50;

    // In an 800 px window, left is 230 unless the second tick's number reaches further right, and
    // the preferred right is 350. The right edge widens to fit the whole text after freeLeft but
    // is capped at freeRight.
    const auto left = juce::jmax (0, windowWidth / 2 - 170, freeLeft);
    const auto right = juce::jmin (juce::jmax (preferredRight, freeLeft + border + juce::roundToInt (textWidth)),
                                   freeRight);
    const auto width = juce::jmax (0, right - left);

    name.setBounds (left, row.getY() + 14, width, row.getHeight());
    // A 100 px text at the minimum scale of 0.7 needs 70 px inside the border, or the name is
    // hidden.
    name.setVisible ((float) (width - border) >= textWidth * name.getMinimumHorizontalScale());
}

void SliderRow::placeBesideValue (juce::Slider& slider, juce::Label& note, juce::Rectangle<int> row)
{
    // Starts a gap right of the value box's right edge and ends a gap before the number under the
    // 0.75 tick.
    const auto left = slider.getX() + (slider.getWidth() + slider.getTextBoxWidth()) / 2 + gap;
    const auto right = tickX (slider, 0.75) - juce::roundToInt (VelmarLookAndFeel::scaleLabelWidth * 0.5f) - gap;
    note.setBounds (left, row.getY() + 14, juce::jmax (0, right - left), row.getHeight());
    note.setVisible (right - left >= 60);
}
