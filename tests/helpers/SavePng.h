#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Screenshots for the shot tools: an image, or a component as it paints itself, written as PNG
// over whatever the file held.
inline bool savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

inline bool savePng (juce::Component& component, const juce::File& file)
{
    return savePng (component.createComponentSnapshot (component.getLocalBounds()), file);
}
