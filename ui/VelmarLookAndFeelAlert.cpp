#include "VelmarLookAndFeel.h"

// Message boxes. The framework's V4 drawing puts a large icon partly outside the box's top left
// corner and lets it run under the first words of the text. Here the icon stands whole in a
// column of its own, and the text starts where the framework's sizing of the box left room for
// an icon (80 pixels in from the left edge), so neither the size nor the wrapping changes.

namespace
{
constexpr int margin = 16;
constexpr int iconSize = 48;
// The framework keeps this much on the left of the text of a box with an icon.
constexpr int iconColumn = margin + iconSize + margin;
constexpr float cornerSize = 4.0f;

const juce::Colour warningColour { 0xffdaa520 };
const juce::Colour questionColour { 0xff87cefa };
} // namespace

juce::AlertWindow* VelmarLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    // The V2 layout as it is: the V4 version enlarges the box and moves its buttons to make room
    // for its own icon placement, which is not used here.
    return LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                              associatedComponent);
}

int VelmarLookAndFeel::getAlertWindowButtonHeight()
{
    // Near the main window's own buttons; the V4 height of 40 dwarfs a one-word "OK".
    return 28;
}

void VelmarLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);

    g.setColour (background);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (1.0f), cornerSize, 2.0f);

    const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;

    if (hasIcon)
        drawAlertIcon (g, alert.getAlertType(), juce::Rectangle<int> (margin, margin, iconSize, iconSize).toFloat(),
                       background);

    // A text without an icon is laid out centred across the framework's text area.
    const auto textLeft = hasIcon ? iconColumn : textArea.getX();
    const juce::Rectangle<int> text (textLeft, margin, textArea.getRight() - textLeft, alert.getHeight() - 2 * margin);

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, text.toFloat());
}

void VelmarLookAndFeel::drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area,
                                       juce::Colour cutOutColour)
{
    juce::Path shape;
    auto glyphArea = area;
    juce::String glyph;

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                           area.getBottom());
        shape = shape.createPathWithRoundedCorners (4.0f);
        // The triangle's body lies low; so does its mark.
        glyphArea = area.withTrimmedTop (area.getHeight() * 0.3f);
        glyph = "!";
        g.setColour (warningColour);
    }
    else
    {
        shape.addEllipse (area);
        glyph = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        g.setColour (questionColour);
    }

    g.fillPath (shape);
    g.setColour (cutOutColour);
    g.setFont (juce::Font (glyphArea.getHeight() * 0.7f, juce::Font::bold));
    g.drawText (glyph, glyphArea, juce::Justification::centred, false);
}
