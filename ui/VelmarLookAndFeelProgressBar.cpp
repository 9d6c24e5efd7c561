#include "VelmarLookAndFeel.h"

// A linear progress bar: the track in the bar's background colour, the part done in its
// foreground colour, and the percentage drawn in the foreground colour over the track and in
// the track's colour over the fill, so it reads wherever the fill's edge passes under it.
// Bars whose progress is unknown (outside 0 ... 1) and round bars are the framework's.

void VelmarLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& textToShow)
{
    if (progress < 0.0 || progress > 1.0 || width == height)
    {
        LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
        return;
    }

    const auto track = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto fill = bar.findColour (juce::ProgressBar::foregroundColourId);
    const auto area = juce::Rectangle<int> (width, height).toFloat();
    const auto corner = (float) height * 0.5f;
    const auto done = area.withWidth (area.getWidth() * (float) progress);

    juce::Path outline;
    outline.addRoundedRectangle (area, corner);
    g.reduceClipRegion (outline);

    g.setColour (track);
    g.fillRect (area);
    g.setColour (fill);
    g.fillRect (done);

    if (textToShow.isEmpty())
        return;

    g.setFont ((float) height * 0.6f);

    const auto drawTextIn = [&] (juce::Rectangle<float> part, juce::Colour colour)
    {
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRectangle (part);
        g.reduceClipRegion (clip);
        g.setColour (colour);
        g.drawText (textToShow, area, juce::Justification::centred, false);
    };

    drawTextIn (done, track);
    drawTextIn (area.withLeft (done.getRight()), fill);
}
