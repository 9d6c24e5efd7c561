#include "MainContentComponent.h"

// Presses and drags over the waveform overview: while playing they seek, while stopped they
// mark the play range. The overview hands its own events on unchanged, so x and y are
// relative to whichever component the event arrived at.

namespace
{
juce::int64 sampleAtPixel (double pixel, juce::int64 waveLength, int width)
{
    return (juce::int64) (pixel * (double) waveLength / (double) width);
}
}

void MainContentComponent::mouseDown (const juce::MouseEvent& e)
{
    handleOverviewPress (e, false);
}

void MainContentComponent::mouseDrag (const juce::MouseEvent& e)
{
    handleOverviewPress (e, true);
}

void MainContentComponent::handleOverviewPress (const juce::MouseEvent& e, bool isDrag)
{
    const auto waveLength = player.getLength();

    if (waveLength <= 0)
        return;

    const auto x = (int) e.position.x;
    const auto y = (int) e.position.y;
    const auto bounds = waveform.getBounds();
    const auto left = bounds.getX(), top = bounds.getY();

    const bool inside = left - 4 <= x && x < left + juce::jmax (bounds.getWidth() + 8, 0) - 4 && top <= y
                        && y < top + juce::jmax (bounds.getHeight(), 0);

    // A zero-width overview maps no pixel to a sample.
    const auto w = juce::jmax (bounds.getWidth(), 0);

    if (! inside || w == 0)
        return;

    auto rel = x - (left - 4);

    if (isDrag)
        rel = juce::jlimit (0, w, rel);

    const auto s = isDrag ? sampleAtPixel (rel, waveLength, w) : snapToMarker (sampleAtPixel (rel, waveLength, w), w);

    if (player.isRunning())
    {
        // A press outside the range markers jumps to the range start.
        const auto startPixel = waveform.getStartPixel();
        const auto endPixel = waveform.getEndPixel();
        const bool outsideMarkers = endPixel > 0 && (rel < startPixel || rel > endPixel);

        player.setStartOrSeek (outsideMarkers ? sampleAtPixel (startPixel, waveLength, w) : s);
        return;
    }

    if (isDrag)
    {
        if (s < player.getRangeStart())
        {
            player.setStartOrSeek (s);
            waveform.setStartMarker (s);
        }
        else
        {
            player.setRangeEnd (s);
            waveform.setEndMarker (player.getRangeEnd());
        }
    }
    else
    {
        if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
            player.setRangeEnd (juce::jmax (s, (juce::int64) 0));
        else
            player.setStartOrSeek (juce::jmax (s, (juce::int64) 0));

        waveform.setStartMarker (player.getRangeStart());
        waveform.setEndMarker (player.getRangeEnd());
    }

    waveform.repaint();
}
