#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Headless renders of components and small questions about their pixels.
namespace PixelProbe
{
// The component and its children painted over an opaque background, as a window shows them.
inline juce::Image paint (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}

// Largest difference of the red, green and blue components, 0 ... 255.
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& match)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (match (image.getPixelAt (x, y)))
                ++count;

    return count;
}

// The smallest rectangle holding every pixel of the area that matches.
inline juce::Rectangle<int> boundsOf (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (int x, int y)>& match)
{
    juce::Rectangle<int> bounds;
    auto found = false;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (! match (x, y))
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            bounds = found ? bounds.getUnion (pixel) : pixel;
            found = true;
        }
    }

    return bounds;
}
} // namespace PixelProbe
