#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The program's look: the framework's V4 look with the linear sliders drawn as a dark groove
// with a five-tick scale, labels under the ticks (over them where the value box is) and a grip-shaped thumb; message boxes with
// their icon whole in a column of its own beside the text; progress bars whose percentage reads
// over the fill and over the empty track alike. Slider drawing is in VelmarLookAndFeel.cpp, the
// message boxes in VelmarLookAndFeelAlert.cpp, the progress bar in VelmarLookAndFeelProgressBar.cpp.
class VelmarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmarLookAndFeel();
    ~VelmarLookAndFeel() override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // The slider layout insets the track by this at each end, leaving room for the thumb.
    int getSliderThumbRadius (juce::Slider& slider) override;

    static constexpr int thumbRadius = 20;

    // Each scale label is centred under its tick in a box this wide, in pixels.
    static constexpr float scaleLabelWidth = 32.0f;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
    int getAlertWindowButtonHeight() override;

    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                          const juce::String& textToShow) override;

private:
    static constexpr int ticksPerScale = 5;
    using ScaleRow = std::array<juce::String, ticksPerScale>;

    void drawScale (juce::Graphics& g, const ScaleRow& labels, float x, float width, float cy,
                    juce::Rectangle<float> valueBox);
    static void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area,
                               juce::Colour cutOutColour);

    std::unique_ptr<juce::Drawable> thumbDrawable;
    std::array<ScaleRow, 2> scaleLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarLookAndFeel)
};
