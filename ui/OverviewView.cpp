/*
 * Keeps a view as a first sample and a count of visible samples over a wave length and a pixel
 * width. Every change ends in showWhole or clampToWave, so the stretch stays inside the wave.
 * sampleAt and pixelFor convert linearly between samples and pixels.
 */
#include "OverviewView.h"

void OverviewView::setWave (juce::int64 numSamples)
{
    length = juce::jmax ((juce::int64) 0, numSamples);
    showWhole();
}

void OverviewView::setWidth (int pixels)
{
    // This must be read before width changes, because isZoomed compares against getWholeSamples,
    // which depends on the width.
    const auto wasWhole = ! isZoomed();
    width = juce::jmax (0, pixels);

    if (wasWhole)
        showWhole();
    else
        clampToWave();
}

double OverviewView::getWholeSamples() const noexcept
{
    // A 300-sample wave in a 400-pixel overview spans 400 samples, one a pixel.
    return juce::jmax ((double) length, (double) width);
}

void OverviewView::showWhole()
{
    first = 0.0;
    visible = getWholeSamples();
}

void OverviewView::show (double start, double end)
{
    first = start;
    visible = end - start;
    clampToWave();
}

void OverviewView::zoomAround (double sample, double factor)
{
    if (factor <= 0.0 || visible <= 0.0)
        return;

    const auto fraction = (sample - first) / visible;
    visible = juce::jlimit (narrowest(), getWholeSamples(), visible / factor);
    // With first 1000, visible 4000, width 400, sample 2000 and factor 2, fraction is 0.25,
    // visible becomes 2000 and first 1500. Sample 2000 stays at pixel 100.
    first = sample - fraction * visible;
    clampToWave();
}

void OverviewView::scrollTo (double firstSample)
{
    first = firstSample;
    clampToWave();
}

void OverviewView::clampToWave() noexcept
{
    // The lower bound takes the smaller of the two so that with no wave and no width both limits
    // are 0 and never cross.
    visible = juce::jlimit (juce::jmin (narrowest(), getWholeSamples()), getWholeSamples(), visible);
    first = juce::jlimit (0.0, getWholeSamples() - visible, first);
}

double OverviewView::sampleAt (double pixel) const noexcept
{
    return width > 0 ? first + pixel * visible / (double) width : first;
}

double OverviewView::pixelFor (double sample) const noexcept
{
    return visible > 0.0 ? (sample - first) / visible * (double) width : 0.0;
}
