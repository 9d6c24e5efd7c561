#include "PixelProbe.h"

#include "VelmarLookAndFeel.h"

#include <gtest/gtest.h>

// The progress bar of long work: the part done must stand out from the rest of the track, and
// the percentage must read wherever the edge of the fill lies.

namespace
{
const juce::Colour track { 0xff202028 };
const juce::Colour fill { 0xffffffff };

constexpr int barWidth = 300, barHeight = 24;

struct BarCase
{
    double progress;
    const char* text;
};

class ProgressBarLook : public ::testing::TestWithParam<BarCase>
{};
} // namespace

TEST_P (ProgressBarLook, ShowsTheFillAndAReadablePercentage)
{
    VelmarLookAndFeel look;
    double progress = GetParam().progress;
    juce::ProgressBar bar (progress);
    bar.setColour (juce::ProgressBar::backgroundColourId, track);
    bar.setColour (juce::ProgressBar::foregroundColourId, fill);
    bar.setSize (barWidth, barHeight);

    juce::Image image (juce::Image::ARGB, barWidth, barHeight, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        look.drawProgressBar (g, bar, barWidth, barHeight, progress, GetParam().text);
    }

    const auto edge = juce::roundToInt (barWidth * progress);

    // The ends are rounded; a quarter of the way into each part lies clear of them and of the
    // text in the middle.
    const auto done = image.getPixelAt (edge / 4, 3);
    const auto rest = image.getPixelAt (edge + (barWidth - edge) * 3 / 4, 3);
    EXPECT_EQ (done, fill);
    EXPECT_EQ (rest, track);
    EXPECT_GE (PixelProbe::distance (done, rest), 128) << "the fill must stand out from the track";

    // The percentage, centred: the glyphs on each side of the fill's edge are drawn in the
    // colour of the other part, so the text never vanishes into what lies under it.
    const auto textArea = juce::Rectangle<int> (barWidth / 2 - 30, 0, 60, barHeight);
    const auto onFill = PixelProbe::countPixels (image, textArea.withRight (juce::jmin (textArea.getRight(), edge - 1)),
                                                 [] (juce::Colour c) { return PixelProbe::distance (c, track) <= 40; });
    const auto onTrack = PixelProbe::countPixels (image, textArea.withLeft (juce::jmax (textArea.getX(), edge + 1)),
                                                  [] (juce::Colour c) { return PixelProbe::distance (c, fill) <= 40; });
    EXPECT_GT (onFill + onTrack, 30) << "no readable percentage";
}

INSTANTIATE_TEST_SUITE_P (Table, ProgressBarLook,
                          ::testing::Values (BarCase { 0.12, "12%" }, BarCase { 0.41, "41%" }, BarCase { 0.5, "50%" },
                                             BarCase { 0.88, "88%" }));
