#include "VelmarLookAndFeel.h"

#include "Palette.h"

#include "SnapSlider.h"

#include <BinaryData.h>

namespace
{
const juce::Colour tickColour { 0xff000000 };

constexpr float maxTrackWidth = 8.0f;
constexpr float trackWidthPerHeight = 0.25f;
constexpr float labelFontScale = 0.85f;

// Ticks reach this far above and below the centre line; the labels hang below them.
constexpr float tickHalfLength = 12.0f;
constexpr float labelHeight = 9.0f;
constexpr float labelGap = 3.0f;

// Relative to the thumb position on the centre line. The box sits a little right of and below
// the position because the artwork's grip body fills its upper left and the shadow its lower
// right: this way the body itself is centred on the position.
const juce::Rectangle<float> thumbArea { -15.0f, -9.0f, 34.0f, 21.0f };

void strokeTrack (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width, juce::Colour colour)
{
    juce::Path track;
    track.startNewSubPath (from);
    track.lineTo (to);
    g.setColour (colour);
    g.strokePath (track, { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}
} // namespace

VelmarLookAndFeel::VelmarLookAndFeel()
    : scaleLabels { { { "-100", "25", "100", "200", "400" }, { "-24", "-12", "0", "12", "24" } } }
{
    thumbDrawable = juce::Drawable::createFromImageData (BinaryData::SliderHoriThumb_svg,
                                                         (size_t) BinaryData::SliderHoriThumb_svgSize);
}

VelmarLookAndFeel::~VelmarLookAndFeel() = default;

int VelmarLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return thumbRadius;
}

void VelmarLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    auto* labelled = dynamic_cast<SnapSlider*> (&slider);

    // Only the horizontal value sliders of the main window carry a scale; anything else is
    // drawn the framework's way.
    if (labelled == nullptr || style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto trackWidth = juce::jmin (maxTrackWidth, (float) height * trackWidthPerHeight);
    const auto cy = (float) y + (float) height * 0.5f;
    const juce::Point<float> start { (float) x, cy };
    const juce::Point<float> end { (float) (x + width), cy };

    strokeTrack (g, start, end, trackWidth, slider.findColour (juce::Slider::backgroundColourId));
    strokeTrack (g, start, { sliderPos, cy }, trackWidth, slider.findColour (juce::Slider::trackColourId));

    g.setFont (g.getCurrentFont().withHorizontalScale (labelFontScale));
    drawScale (g, scaleLabels[labelled->labelSet <= 0 ? 0 : 1], (float) x, (float) width, cy,
               getSliderLayout (slider).textBoxBounds.toFloat());

    g.setColour (tickColour);
    g.drawLine ({ start, end }, 1.0f);

    if (thumbDrawable != nullptr)
        thumbDrawable->drawWithin (g, thumbArea.translated (sliderPos, cy), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void VelmarLookAndFeel::drawScale (juce::Graphics& g, const ScaleRow& labels, float x, float width, float cy,
                                   juce::Rectangle<float> valueBox)
{
    for (int k = 0; k < ticksPerScale; ++k)
    {
        const auto tx = x + (float) k * width / (float) (ticksPerScale - 1);

        g.setColour (tickColour);
        g.drawLine (tx, cy - tickHalfLength, tx, cy + tickHalfLength, 1.0f);

        // The value box sits under the middle and, in a narrow window, reaches the numbers
        // beside it: a number it would cover is written beside the top of its tick instead, the
        // only free room above the groove.
        auto labelArea = juce::Rectangle<float> (tx - scaleLabelWidth * 0.5f, cy + tickHalfLength, scaleLabelWidth,
                                                 labelHeight);
        auto justification = juce::Justification::centred;

        if (labelArea.intersects (valueBox))
        {
            labelArea.setPosition (tx + labelGap, cy - tickHalfLength);
            justification = juce::Justification::centredLeft;
        }

        g.setColour (Palette::text);
        g.drawText (labels[(size_t) k], labelArea, justification, true);
    }
}
