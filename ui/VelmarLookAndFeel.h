#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The main window's look: the framework's V4 look with the linear sliders drawn as a dark
// groove with a five-tick scale, labels under the ticks and a grip-shaped thumb.
class VelmarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmarLookAndFeel();
    ~VelmarLookAndFeel() override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // The slider layout insets the track by this at each end, leaving room for the thumb.
    int getSliderThumbRadius (juce::Slider& slider) override;

    static constexpr int thumbRadius = 20;

private:
    static constexpr int ticksPerScale = 5;
    using ScaleRow = std::array<juce::String, ticksPerScale>;

    void drawScale (juce::Graphics& g, const ScaleRow& labels, float x, float width, float cy);

    std::unique_ptr<juce::Drawable> thumbDrawable;
    std::array<ScaleRow, 2> scaleLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarLookAndFeel)
};
