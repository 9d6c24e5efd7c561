/*
 * Sets the program's colour scheme on any look and feel, and keeps one look that serves as the
 * framework's default for as long as a DefaultLook lives. applyColours only writes colour ids, so
 * it can colour any look. The constructor colours its look before installing it, and the
 * destructor uninstalls it only if it is still the default.
 */
#include "AppLook.h"

#include "Palette.h"

namespace
{
const juce::Colour lightSkyBlue { 0xff87cefa };
const juce::Colour sliderGroove { 0xff202028 };
const juce::Colour midGrey { 0xff555555 };
} // namespace

// Each call replaces that colour id on this look only.
void AppLook::applyColours (juce::LookAndFeel& look)
{
    using TB = juce::TextButton;
    using S = juce::Slider;

    look.setColour (TB::buttonColourId, Palette::buttonIdle);
    look.setColour (TB::buttonOnColourId, lightSkyBlue);
    look.setColour (TB::textColourOffId, Palette::text);
    look.setColour (TB::textColourOnId, juce::Colour (0xff000000));
    look.setColour (S::thumbColourId, lightSkyBlue);
    look.setColour (S::trackColourId, sliderGroove);
    look.setColour (S::backgroundColourId, sliderGroove);
    look.setColour (S::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    look.setColour (S::textBoxOutlineColourId, midGrey);
    look.setColour (juce::ResizableWindow::backgroundColourId, midGrey);
    look.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff008b8b));
    look.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff00008b));

    // A white fill on the sliders' dark groove; the framework's light grey track would hide it.
    look.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffffffff));
    look.setColour (juce::ProgressBar::backgroundColourId, sliderGroove);
}

AppLook::DefaultLook::DefaultLook()
{
    // The look is coloured before it becomes the default, so nothing drawn through the default
    // sees it with the framework's colours.
    applyColours (look);
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
}

AppLook::DefaultLook::~DefaultLook()
{
    // The default is cleared only while it still points here. A default installed by someone else
    // since is left alone, and the framework is not left pointing at a destroyed look.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
