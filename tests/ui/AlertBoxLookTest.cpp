#include "PixelProbe.h"

#include "VelmarLookAndFeel.h"

#include <gtest/gtest.h>

// Message boxes as the program shows them: made and drawn by the default look, which the
// application sets to its own. The icon must be drawn whole, inside the box, and clear of the
// text beside it.

namespace
{
const juce::Colour boxBackground { 0xff00008b };
const juce::Colour warningColour { 0xffdaa520 };
const juce::Colour questionColour { 0xff87cefa };

struct DefaultLook
{
    DefaultLook()
    {
        look.setColour (juce::AlertWindow::backgroundColourId, boxBackground);
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    VelmarLookAndFeel look;
};

struct IconCase
{
    const char* name;
    juce::MessageBoxIconType type;
    juce::Colour colour;
};

class AlertIcon : public ::testing::TestWithParam<IconCase>
{};
} // namespace

TEST_P (AlertIcon, StandsWholeInsideTheBoxAndClearOfTheText)
{
    DefaultLook defaultLook;
    std::unique_ptr<juce::AlertWindow> alert (defaultLook.look.createAlertWindow (
        "Error saving file", "Velmar could not write the file\n/home/someone/music/take.wav\n\nThe disk is full.", "OK",
        {}, {}, GetParam().type, 1, nullptr));
    ASSERT_EQ (&alert->getLookAndFeel(), &defaultLook.look);

    const auto image = PixelProbe::paint (*alert, juce::Colours::black);
    const auto box = image.getBounds();

    // Above the buttons only: their captions are as bright as the message.
    auto buttonsTop = box.getBottom();
    for (auto* child : alert->getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            buttonsTop = juce::jmin (buttonsTop, child->getY());
    const auto above = box.withBottom (buttonsTop);

    // The icon's own colour, to within its anti-aliased edge; the text is near white.
    const auto icon = PixelProbe::boundsOf (image, above,
                                            [&] (int x, int y) {
        return PixelProbe::distance (image.getPixelAt (x, y), GetParam().colour) <= 24;
    });
    const auto text = PixelProbe::boundsOf (image, above,
                                            [&] (int x, int y)
                                            {
        const auto c = image.getPixelAt (x, y);
        return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) >= 200;
    });

    ASSERT_FALSE (icon.isEmpty()) << "no icon drawn";
    ASSERT_FALSE (text.isEmpty()) << "no text drawn";

    // Whole: 48 pixels across, less the anti-aliased rim; clipped icons lose a side.
    EXPECT_GE (icon.getWidth(), 44) << icon.toString();
    EXPECT_GE (icon.getHeight(), 40) << icon.toString();

    // Inside the box with a margin (clipping at the window's edge would put it at 0).
    EXPECT_TRUE (box.reduced (8).contains (icon)) << icon.toString() << " in " << box.toString();

    EXPECT_FALSE (icon.intersects (text)) << "icon " << icon.toString() << ", text " << text.toString();
    EXPECT_GE (text.getX(), icon.getRight() + 8) << "the text starts beside the icon, not under it";
}

INSTANTIATE_TEST_SUITE_P (Types, AlertIcon,
                          ::testing::Values (IconCase { "Warning", juce::MessageBoxIconType::WarningIcon, warningColour },
                                             IconCase { "Info", juce::MessageBoxIconType::InfoIcon, questionColour },
                                             IconCase { "Question", juce::MessageBoxIconType::QuestionIcon,
                                                        questionColour }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (AlertBox, IsFilledWithTheLooksBackgroundAndKeepsItsTextInside)
{
    DefaultLook defaultLook;
    std::unique_ptr<juce::AlertWindow> alert (defaultLook.look.createAlertWindow (
        "No audio output device", "Start a JACK server, or choose an output device under settings.", "OK", {}, {},
        juce::MessageBoxIconType::NoIcon, 1, nullptr));

    const auto image = PixelProbe::paint (*alert, juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 6), boxBackground);

    const auto text = PixelProbe::boundsOf (
        image, image.getBounds(), [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.85f; });
    ASSERT_FALSE (text.isEmpty());
    EXPECT_TRUE (image.getBounds().reduced (8).contains (text)) << text.toString();
}
