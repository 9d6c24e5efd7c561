#pragma once

#include <juce_core/juce_core.h>

// Which stretch of the wave the overview shows and how its pixels map to samples: the whole wave
// when not zoomed, down to one sample a pixel at the deepest zoom. A wave shorter than the
// overview is wide shows one sample a pixel from its start. Plain value, message thread.
class OverviewView
{
public:
    // A new wave: the whole of it is shown.
    void setWave (juce::int64 numSamples);

    // A new width in pixels: the same stretch of the wave stays in view.
    void setWidth (int pixels);

    void showWhole();

    // Shows the samples from start to end (at least a sample a pixel), the stretch kept in the wave.
    void show (double start, double end);

    // Zooms in (factor > 1) or out (< 1), keeping `sample` under the same pixel.
    void zoomAround (double sample, double factor);

    // Moves the stretch in view to start at `firstSample`, within the wave.
    void scrollTo (double firstSample);

    double getFirstSample() const noexcept { return first; }
    double getVisibleSamples() const noexcept { return visible; }
    // What the whole view spans: the wave, or the width for a wave shorter than it.
    double getWholeSamples() const noexcept;
    int getWidth() const noexcept { return width; }
    bool isZoomed() const noexcept { return visible < getWholeSamples(); }
    bool contains (double sample) const noexcept { return first <= sample && sample < first + visible; }

    // The sample under a pixel, and the pixel of a sample (left of 0 or past the width outside the view).
    double sampleAt (double pixel) const noexcept;
    double pixelFor (double sample) const noexcept;

private:
    double narrowest() const noexcept { return juce::jmax (1.0, (double) width); }
    void clampToWave() noexcept;

    juce::int64 length = 0;
    int width = 0;
    double first = 0.0, visible = 0.0;
};
