#include "PixelProbe.h"

#include "SnapSlider.h"
#include "VelmarLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::Colour groove { 0xff0000ff };
const juce::Colour valueTrack { 0xffff0000 };

// How much darker than white a pixel is, 0 ... 1, from its red component.
float darkness (juce::Colour c)
{
    return 1.0f - (float) c.getRed() / 255.0f;
}

struct LookedSlider
{
    explicit LookedSlider (int labelSet, int width = 200, int height = 60)
    {
        lookAndFeel.setColour (juce::Slider::backgroundColourId, groove);
        lookAndFeel.setColour (juce::Slider::trackColourId, valueTrack);
        slider.labelSet = labelSet;
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (-24.0, 24.0);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (width, height);
    }

    ~LookedSlider() { slider.setLookAndFeel (nullptr); }

    // The track drawn straight into an image, without the slider's own layout.
    juce::Image drawTrack (int x, int width, int height, float thumbX)
    {
        juce::Image image (juce::Image::ARGB, x + width + x, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        lookAndFeel.drawLinearSlider (g, x, 0, width, height, thumbX, (float) x, (float) (x + width),
                                      juce::Slider::LinearHorizontal, slider);
        return image;
    }

    VelmarLookAndFeel lookAndFeel;
    SnapSlider slider;
};

// Centres of the dark runs along one row, from each run's darkness-weighted pixel centres.
std::vector<float> darkRunCentres (const juce::Image& image, int row)
{
    std::vector<float> centres;
    float weight = 0.0f, moment = 0.0f;

    for (int x = 0; x <= image.getWidth(); ++x)
    {
        const auto d = x < image.getWidth() ? darkness (image.getPixelAt (x, row)) : 0.0f;

        if (d > 0.05f)
        {
            weight += d;
            moment += d * ((float) x + 0.5f);
        }
        else if (weight > 0.0f)
        {
            centres.push_back (moment / weight);
            weight = moment = 0.0f;
        }
    }

    return centres;
}

// A 200-pixel slider: the thumb radius of 20 insets the track to 20 ... 180, so the five ticks
// stand 40 pixels apart.
TEST (VelmarLookAndFeel, TicksOfA200PixelSliderStandFortyPixelsApart)
{
    LookedSlider looked (1);
    looked.slider.setValue (0.0);
    EXPECT_EQ (looked.lookAndFeel.getSliderThumbRadius (looked.slider), 20);

    const auto image = PixelProbe::paint (looked.slider, juce::Colours::white);

    // Row 20 lies on the ticks (centre 30 +- 12) but above the thumb (from 30 - 9) and groove.
    const auto centres = darkRunCentres (image, 20);
    const std::vector<float> expected { 20.0f, 60.0f, 100.0f, 140.0f, 180.0f };
    ASSERT_EQ (centres.size(), expected.size());

    // A one-pixel line on a whole x covers two half columns; their centre is the line's x.
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (centres[k], expected[k], 0.1f) << "tick " << k;
}

struct LabelInk
{
    int pixels;
    int width;
};

// Light grey label ink under each of the five ticks of a slider drawn over black.
std::vector<LabelInk> labelInk (int labelSet)
{
    LookedSlider looked (labelSet);
    looked.lookAndFeel.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    looked.lookAndFeel.setColour (juce::Slider::trackColourId, juce::Colours::black);
    looked.slider.setValue (0.0);
    const auto image = PixelProbe::paint (looked.slider, juce::Colours::black);

    std::vector<LabelInk> ink;

    for (int k = 0; k < 5; ++k)
    {
        // Below the thumb, which ends 12 pixels under the centre line at y = 30.
        const juce::Rectangle<int> area { 20 + 40 * k - 16, 43, 32, 17 };
        const auto lit = [&image] (int x, int y) { return image.getPixelAt (x, y).getRed() > 40; };
        ink.push_back ({ PixelProbe::countPixels (image, area, [] (juce::Colour c) { return c.getRed() > 40; }),
                         PixelProbe::boundsOf (image, area, lit).getWidth() });
    }

    return ink;
}

TEST (VelmarLookAndFeel, LabelsUnderTheTicksComeFromTheSlidersLabelSet)
{
    const auto speed = labelInk (0);
    const auto semitones = labelInk (1);

    for (const auto* row : { &speed, &semitones })
    {
        EXPECT_GT ((*row)[0].pixels, 10);
        EXPECT_GT ((*row)[1].pixels, 10);
        EXPECT_GT ((*row)[2].pixels, 10); // "100" and "0": no value box lies under this slider's middle
        EXPECT_GT ((*row)[3].pixels, 10);
        EXPECT_GT ((*row)[4].pixels, 10);
    }

    // "-100" is wider than "-24" and "400" wider than "24": a digit's width at least.
    EXPECT_GT (speed[0].width, semitones[0].width + 3);
    EXPECT_GT (speed[4].width, semitones[4].width + 3);

    // Any label set of 0 or less reads speed labels, anything above semitone labels.
    EXPECT_EQ (labelInk (-3)[0].width, speed[0].width);
    EXPECT_EQ (labelInk (7)[0].width, semitones[0].width);
}

// The main window's sliders carry a value box under the middle of the track. The middle number,
// and in a narrow window the numbers beside it, would run into it: they are written beside the
// top of their ticks instead; the numbers at the ends stay under theirs.
TEST (VelmarLookAndFeel, NumbersThatWouldRunIntoTheValueBoxMoveOverTheGroove)
{
    for (int width : { 1000, 200 })
    {
        LookedSlider looked (0, width, 43);
        looked.lookAndFeel.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
        looked.lookAndFeel.setColour (juce::Slider::trackColourId, juce::Colours::black);
        looked.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 16);
        looked.slider.setValue (-12.0); // the thumb at a quarter, clear of the middle and the ends

        // The slider's own drawing, without the value box that lies over it.
        juce::Image image (juce::Image::ARGB, width, 43, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            looked.slider.paint (g);
        }

        const auto lit = [] (juce::Colour c) { return c.getRed() > 40; };
        const auto box = looked.lookAndFeel.getSliderLayout (looked.slider).textBoxBounds;
        ASSERT_EQ (box.getWidth(), 90);
        EXPECT_EQ (PixelProbe::countPixels (image, box, lit), 0) << "width " << width;
        EXPECT_GT (PixelProbe::countPixels (image, { 0, box.getY(), 40, box.getHeight() }, lit), 10) << "width " << width;
        EXPECT_GT (PixelProbe::countPixels (image, { width - 40, box.getY(), 40, box.getHeight() }, lit), 10)
            << "width " << width;

        // The middle number, right of the middle tick's top, above the groove.
        const auto middle = width / 2;
        // Rows above the centre line (at half the height over the box), which is drawn lit.
        EXPECT_GT (PixelProbe::countPixels (image, { middle + 2, 0, 30, box.getY() / 2 - 2 }, lit), 10)
            << "width " << width;
    }
}

struct TrackCase
{
    int height;
    float grooveWidth;
};

class GrooveWidth : public ::testing::TestWithParam<TrackCase>
{};

// The groove is a quarter of the track height, at most 8 pixels.
TEST_P (GrooveWidth, IsAQuarterOfTheHeightUpToEight)
{
    LookedSlider looked (1);
    const auto height = GetParam().height;
    const auto image = looked.drawTrack (20, 160, height, 20.0f);

    // Column 50 is between ticks and clear of the thumb; rows within 6 of the centre line hold
    // only the groove and the black centre line, which the clamp of each pixel to 1 absorbs.
    const auto cy = height / 2;
    auto coverage = 0.0f;

    for (int y = juce::jmax (0, cy - 6); y < juce::jmin (height, cy + 7); ++y)
        coverage += juce::jmin (1.0f, darkness (image.getPixelAt (50, y)));

    // Two anti-aliased edge rows, each rounded to 1/255: far less than the 0.1 margin, which
    // still tells any width from its neighbours a pixel away.
    EXPECT_NEAR (coverage, GetParam().grooveWidth, 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Table, GrooveWidth,
                          ::testing::Values (TrackCase { 20, 5.0f }, TrackCase { 32, 8.0f }, TrackCase { 40, 8.0f },
                                             TrackCase { 24, 6.0f }, TrackCase { 12, 3.0f }));

TEST (VelmarLookAndFeel, ValueTrackRunsFromTheStartToTheThumb)
{
    LookedSlider looked (1);
    const auto image = looked.drawTrack (20, 160, 40, 140.0f);

    // Row 17 is inside the 8-pixel groove around y = 20 and clear of the black centre line.
    EXPECT_EQ (image.getPixelAt (30, 17), valueTrack);
    EXPECT_EQ (image.getPixelAt (80, 17), valueTrack);
    EXPECT_EQ (image.getPixelAt (170, 17), groove);
}

// The thumb artwork fills the rectangle (p - 15, cy - 9, 34, 21), not one centred on p.
TEST (VelmarLookAndFeel, ThumbFillsItsRectangleBesideThePosition)
{
    LookedSlider looked (1);
    looked.lookAndFeel.setColour (juce::Slider::trackColourId, groove);

    // Two thumb positions: everything but the thumbs is identical in the two images, so the
    // pixels that differ left of x = 100 belong to the first thumb alone.
    const auto first = looked.drawTrack (20, 160, 40, 78.0f);
    const auto second = looked.drawTrack (20, 160, 40, 118.0f);
    const auto differs = [&] (int x, int y) { return first.getPixelAt (x, y) != second.getPixelAt (x, y); };
    const auto thumb = PixelProbe::boundsOf (first, { 40, 0, 60, 40 }, differs);

    // One pixel for the artwork's anti-aliased outline and faint shadow edge. Keeping the
    // artwork's proportions would make it two pixels shorter; centring it on the position
    // would move it two pixels left.
    EXPECT_NEAR (thumb.getX(), 78 - 15, 1);
    EXPECT_NEAR (thumb.getY(), 20 - 9, 1);
    EXPECT_NEAR (thumb.getWidth(), 34, 1);
    EXPECT_NEAR (thumb.getHeight(), 21, 1);
}
} // namespace
