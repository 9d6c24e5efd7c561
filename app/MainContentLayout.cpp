#include "MainContentComponent.h"
#include "Palette.h"

// Every strip below is taken with removeFrom*/reduced, which never give a size below zero,
// so the layout holds for any window size down to 0 x 0.
void MainContentComponent::resized()
{
    auto area = getLocalBounds();
    auto controlArea = area.removeFromBottom (260);

    waveform.setBounds (area.reduced (4));
    loadProgress.setBounds (waveform.getBounds().withSizeKeepingCentre (juce::jmin (waveform.getWidth(), ProgressPanel::preferredWidth),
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

        // Centred a little left of the middle; pinned at the left edge once the window is
        // too narrow for that, rather than starting off-screen.
        const auto labelX = juce::jmax (0, getWidth() / 2 - 170);
        label->setBounds (labelX, row.getY() + 14, 120, row.getHeight());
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
