#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drives a slider the way a user does, through the framework's own event paths, so that the
// tests see what the framework makes of our overrides (snapping after text entry, clamping).
namespace SliderDriver
{
// Makes the framework report the given keys as held, for the lifetime of the object.
class HeldKeys
{
public:
    explicit HeldKeys (juce::ModifierKeys keys)
        : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = keys;
    }

    ~HeldKeys() { juce::ModifierKeys::currentModifiers = saved; }

private:
    juce::ModifierKeys saved;
};

inline juce::Label& textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::logic_error ("the slider has no text box");
}

// Commits text to the slider's editable text box, as typing it and pressing return does.
inline void typeInto (juce::Slider& slider, const juce::String& text)
{
    textBoxOf (slider).setText (text, juce::sendNotificationSync);
}

inline juce::String shownText (juce::Slider& slider)
{
    return textBoxOf (slider).getText();
}

// Presses and releases the primary button at x, over the track (above the text box).
inline void clickAt (juce::Slider& slider, float x)
{
    const juce::Point<float> position { x, (float) slider.getHeight() * 0.25f };
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press { juce::Desktop::getInstance().getMainMouseSource(),
                                   position,
                                   juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                       .withFlags (juce::ModifierKeys::currentModifiers.getRawFlags()),
                                   juce::MouseInputSource::defaultPressure,
                                   0.0f,
                                   0.0f,
                                   0.0f,
                                   0.0f,
                                   &slider,
                                   &slider,
                                   now,
                                   position,
                                   now,
                                   1,
                                   false };
    slider.mouseDown (press);
    slider.mouseUp (press);
}

// The slider set up as the main window sets up its linear parameter sliders.
inline void configureLinear (juce::Slider& slider, const juce::String& suffix = {})
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (-24.0, 24.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 16);
    slider.setTextValueSuffix (suffix);
    slider.setSize (300, 48);
}
} // namespace SliderDriver
