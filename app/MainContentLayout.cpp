#include "MainContentComponent.h"
#include "Palette.h"

namespace
{
// A row's name is right-aligned a little left of the middle of the window, on the line of the
// numbers under the ticks, between the second tick's number and the value box under the
// unlabelled middle tick. Where the window is too narrow for that, the name moves right towards
// the value box, then is squeezed down to the label's minimum horizontal scale, and is hidden
// last: it never covers a tick's number or the value.
void placeRowName (juce::Label& name, const juce::Slider& slider, juce::Rectangle<int> row, int windowWidth)
{
    constexpr int gap = 4;

    // The five ticks stand at equal steps over the range, the middle one unlabelled.
    const auto tickX = [&slider] (double fractionOfRange)
    {
        const auto value = slider.getMinimum() + fractionOfRange * (slider.getMaximum() - slider.getMinimum());
        return slider.getX() + juce::roundToInt (slider.getPositionOfValue (value));
    };
    const auto freeLeft = tickX (0.25) + juce::roundToInt (VelmarLookAndFeel::scaleLabelWidth * 0.5f) + gap;
    const auto valueBoxLeft = slider.getX() + (slider.getWidth() - slider.getTextBoxWidth()) / 2;
    const auto freeRight = juce::jmin (tickX (0.5), valueBoxLeft) - gap;

    const auto border = name.getBorderSize().getLeftAndRight();
    const auto textWidth = name.getFont().getStringWidthFloat (name.getText());
    const auto preferredRight = windowWidth / 2 - 50;

    const auto left = juce::jmax (0, windowWidth / 2 - 170, freeLeft);
    const auto right = juce::jmin (juce::jmax (preferredRight, freeLeft + border + juce::roundToInt (textWidth)),
                                   freeRight);
    const auto width = juce::jmax (0, right - left);

    name.setBounds (left, row.getY() + 14, width, row.getHeight());
    name.setVisible ((float) (width - border) >= textWidth * name.getMinimumHorizontalScale());
}
} // namespace

// Every strip below is taken with removeFrom*/reduced, which never give a size below zero,
// so the layout holds for any window size down to 0 x 0.
void MainContentComponent::resized()
{
    auto area = getLocalBounds();
    auto controlArea = area.removeFromBottom (260);

    waveform.setBounds (area.reduced (4));
    loadProgress.setBounds (
        waveform.getBounds().withSizeKeepingCentre (juce::jmin (waveform.getWidth(), ProgressPanel::preferredWidth),
                                                    juce::jmin (waveform.getHeight(), ProgressPanel::preferredHeight)));

    controlArea.removeFromBottom (8);
    controlArea.removeFromTop (8);

    const std::pair<juce::Slider*, juce::Label*> rows[] = {
        { &pitchSlider, &pitchLabel },
        { &formantSlider, &formantLabel },
        { &speedSlider, &speedLabel },
    };

    for (auto [slider, label] : rows)
    {
        const auto row = controlArea.removeFromTop (55);
        slider->setBounds (row.reduced (0, 6));
        placeRowName (*label, *slider, row, getWidth());
    }

    auto lowerArea = controlArea;
    lowerArea.removeFromLeft (4);
    auto rightBlock = lowerArea.removeFromRight (lowerArea.getWidth() / 3);
    auto leftBlock = lowerArea;

    rightBlock = rightBlock.reduced (0, 4);
    const auto blockHeight = rightBlock.getHeight();
    layOutPracticeButtons (rightBlock.withWidth (juce::jmin (80, rightBlock.getWidth())));
    rightBlock.removeFromLeft (80);

    auto abColumn = rightBlock.removeFromLeft (30);
    bButton.setBounds (abColumn.removeFromBottom (blockHeight / 2));
    aButton.setBounds (abColumn);

    mixSlider.setBounds (rightBlock.removeFromLeft (70));
    rightBlock.removeFromRight (16);
    streamButton.setBounds (rightBlock.removeFromBottom (24));
    saveOutputButton.setBounds (rightBlock.removeFromBottom (32).reduced (0, 4));

    buttonRow.performLayout (leftBlock.removeFromBottom (48));

    playButton.setColour (juce::TextButton::buttonColourId, Palette::playOff);
    playButton.setColour (juce::TextButton::buttonOnColourId, Palette::playOn);

    if (player.hasWave())
        waveform.buildOverview (player.getWave(), fileName);
}
