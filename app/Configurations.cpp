#include "MainContentComponent.h"

// The pitch and formant sliders show and edit one of two stored configurations; both keep
// sounding through their own engine whichever one is selected. Slider changes are applied
// synchronously so that a value always lands in the configuration selected at that moment.

namespace
{
constexpr int configurationRadioGroup = 11;
}

void MainContentComponent::setUpConfigurations()
{
    for (auto* button : { &aButton, &bButton })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (configurationRadioGroup);
    }

    aButton.setToggleState (true, juce::dontSendNotification);
    selectedConfig = aButton.getToggleState() ? 0 : 1;
    configs = {};
}

void MainContentComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &pitchSlider)
    {
        const auto v = pitchSlider.getValue();
        configs[(size_t) selectedConfig].pitch = v;
        player.setPitch (selectedConfig, (float) v);

        if (naturaliseButton.getToggleState())
            formantSlider.setValue (-v, juce::sendNotificationSync);
    }
    else if (s == &speedSlider)
    {
        player.setSpeedControl ((float) speedSlider.getValue());
    }
    else if (s == &mixSlider)
    {
        player.setMix ((float) mixSlider.getValue());
    }
    else if (s == &formantSlider)
    {
        const auto v = formantSlider.getValue();
        configs[(size_t) selectedConfig].formant = v;
        player.setFormant (selectedConfig, (float) v);
    }
}

void MainContentComponent::selectConfigurationFromButtons()
{
    selectedConfig = aButton.getToggleState() ? 0 : 1;
    const auto& selected = configs[(size_t) selectedConfig];
    formantSlider.setValue (selected.formant, juce::dontSendNotification);
    pitchSlider.setValue (selected.pitch, juce::dontSendNotification);
}

void MainContentComponent::naturaliseClicked()
{
    if (naturaliseButton.getToggleState())
        formantSlider.setValue (-pitchSlider.getValue(), juce::sendNotificationSync);
}

void MainContentComponent::resetClicked()
{
    for (auto* slider : std::initializer_list<juce::Slider*> { &pitchSlider, &formantSlider, &speedSlider, &mixSlider })
        slider->setValue (0.0, juce::sendNotificationSync);

    aButton.setToggleState (true, juce::dontSendNotification);
    selectedConfig = aButton.getToggleState() ? 0 : 1;
    configs = {};

    // The slider handlers above only reached the configuration that was selected before
    // the reset; zero the other one too so that what sounds matches what is stored.
    for (int configuration = 0; configuration < 2; ++configuration)
    {
        player.setPitch (configuration, 0.0f);
        player.setFormant (configuration, 0.0f);
    }

    const auto waveLength = player.getLength();
    waveform.setStartMarker (0);
    waveform.setEndMarker (waveLength);
    player.setStartOrSeek (0);
    player.setRangeEnd (waveLength);
    waveform.repaint();
}
