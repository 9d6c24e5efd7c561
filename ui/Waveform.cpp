#include "Waveform.h"

#include "Palette.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
const juce::Colour backgroundColour { 0xfff5f5f5 };
const juce::Colour outlineColour { 0xff000000 };
const juce::Colour captionColour { 0xff006400 };
const juce::Colour outsideRangeColour { 0xc02020e0 };
// Behind the file name, so that the name reads as well over the shading as over the background.
const juce::Colour captionBackdropColour = backgroundColour.withAlpha (0.85f);

constexpr float logoOpacity = 0.4f;
constexpr int captionX = 6;
constexpr int captionBaseline = 10;
constexpr float captionPadding = 3.0f;
constexpr int needleWidth = 2;
const juce::Colour rulerColour { 0xe0303848 };
const juce::Colour beatColour { 0xff9aa6bd };
const juce::Colour barColour { 0xffffffff };
const juce::Colour barLineColour { 0x40202060 };
// Ticks closer than this are too dense to read: the ruler then leaves out beats, then bars.
constexpr float minimumTickSpacing = 5.0f;
constexpr float minimumNumberSpacing = 28.0f;
// A zoomed view that the needle leaves jumps on so that the needle stands this far in.
constexpr double followMargin = 0.05;

// Peaks of one channel as a closed outline, symmetric about y = 0: along the top from left to
// right, back along the bottom.
juce::Path makeChannelPath (const PeakArray& channel)
{
    const auto& p = channel.values;
    const auto n = (int) p.size();

    juce::Path path;
    path.preallocateSpace (3 * n + 2);
    path.startNewSubPath (0.0f, p[0]);

    for (int k = 1; k < n; ++k)
        path.lineTo ((float) k, p[(size_t) k]);

    for (int k = n - 1; k >= 0; --k)
        path.lineTo ((float) k, -p[(size_t) k]);

    path.closeSubPath();
    return path;
}
} // namespace

Waveform::Waveform()
    : overviewImage (juce::Image::RGB, 32, 32, true)
{
    addAndMakeVisible (needle);
    startTimer (needleIntervalMs);
}

Waveform::~Waveform()
{
    stopTimer();
}

void Waveform::buildOverview (const juce::AudioBuffer<float>& wave, const juce::String& name)
{
    caption = name;
    waveLength = wave.getNumSamples();
    cache.build (wave);
    view.setWidth (getWidth());
    view.setWave (waveLength);
    viewChanged();
}

void Waveform::viewChanged()
{
    const auto width = getWidth();
    const auto samplesPerColumn = width > 0 ? view.getVisibleSamples() / width : 0.0;
    peaks.clear();

    for (int c = 0; c < cache.getNumChannels(); ++c)
        peaks.push_back (cache.columns (c, view.getFirstSample(), samplesPerColumn, width));

    renderBackground();
    drawChannelBands();

    startPixel = pixelFor (startMarker);
    endPixel = pixelFor (endMarker);
    repaint();

    if (onViewChanged != nullptr)
        onViewChanged();
}

void Waveform::zoomAround (juce::int64 sample, double factor)
{
    view.zoomAround ((double) sample, factor);
    viewChanged();
}

void Waveform::showSamples (juce::int64 start, juce::int64 end)
{
    view.show ((double) start, (double) end);
    viewChanged();
}

void Waveform::scrollTo (double firstSample)
{
    view.scrollTo (firstSample);
    viewChanged();
}

void Waveform::showWhole()
{
    view.showWhole();
    viewChanged();
}

juce::int64 Waveform::sampleAtPixel (double pixel) const noexcept
{
    return (juce::int64) view.sampleAt (pixel);
}

void Waveform::setGrid (std::vector<GridMark> marks)
{
    grid = std::move (marks);
    repaint();
}

void Waveform::renderBackground()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w == 0 || h == 0)
        return;

    if (overviewImage.getWidth() != w || overviewImage.getHeight() != h)
        overviewImage = juce::Image (overviewImage.getFormat(), w, h, false);

    juce::Graphics g (overviewImage);
    g.fillAll (backgroundColour);

    const auto logo = juce::ImageCache::getFromMemory (BinaryData::VelmarLogo_png, BinaryData::VelmarLogo_pngSize);
    g.setOpacity (logoOpacity);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageAt (logo, w / 2 - logo.getWidth() / 2, h / 2 - logo.getHeight() / 2);
    g.setOpacity (1.0f);
}

void Waveform::drawChannelBands()
{
    const auto numChannels = (int) peaks.size();
    const auto imageWidth = overviewImage.getWidth();
    const auto imageHeight = overviewImage.getHeight();

    // The outline spans at least two columns; a narrower overview shows the background only.
    if (numChannels == 0 || imageWidth < 2 || peaks.front().values.size() < 2)
        return;

    const auto bandHeight = imageHeight / numChannels;
    const auto xScale = (float) imageWidth / (float) (imageWidth - 1);
    juce::Graphics g (overviewImage);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto top = c * bandHeight;
        const auto bottom = juce::jmin (top + bandHeight, imageHeight);
        const auto halfBand = 0.5f * (float) (bottom - top);

        // Peaks of +-1 land on the band's edges; louder samples spill over them on purpose.
        const auto toBand = juce::AffineTransform::scale (xScale, halfBand).translated (0.0f, (float) top + halfBand);

        g.setColour (outlineColour);
        g.fillPath (makeChannelPath (peaks[(size_t) c]), toBand);

        if (c < numChannels - 1)
        {
            g.setColour (Palette::text);
            g.drawHorizontalLine (bottom, 0.0f, (float) imageWidth);
        }
    }
}

void Waveform::drawCaption (juce::Graphics& g) const
{
    if (caption.isEmpty())
        return;

    const juce::Font font;
    // Below the ruler when there is one.
    const auto baseline = captionBaseline + (grid.empty() ? 0 : rulerHeight + 2);
    const juce::Rectangle<float> backdrop (
        (float) captionX - captionPadding, (float) baseline - font.getAscent() - captionPadding,
        font.getStringWidthFloat (caption) + 2.0f * captionPadding, font.getHeight() + 2.0f * captionPadding);
    g.setColour (captionBackdropColour);
    g.fillRoundedRectangle (backdrop, captionPadding);

    g.setColour (captionColour);
    g.setFont (font);
    g.drawSingleLineText (caption, captionX, baseline);
}

int Waveform::pixelFor (juce::int64 sample) const noexcept
{
    // Nothing built yet: every marker sits at the left edge and shades nothing.
    if (waveLength <= 0)
        return 0;

    // Far outside a deep zoom a pixel overflows an int: it only needs to lie outside the view.
    return (int) juce::jlimit (-1.0e6, 1.0e6, std::floor (view.pixelFor ((double) sample)));
}

juce::int64 Waveform::clampToWave (juce::int64 sample) const noexcept
{
    const auto length = waveLength;

    if (sample < 0)
        return 0;

    // A marker may sit exactly at the end of the wave, but not beyond it. Before the first
    // build the wave is empty and every marker stays at 0.
    if (sample > length)
        return juce::jmax ((juce::int64) 0, length - 1);

    return sample;
}

void Waveform::setStartMarker (juce::int64 sample)
{
    sample = clampToWave (sample);
    startMarker = sample;
    startPixel = pixelFor (sample);

    if (sample < waveLength)
        needle.setPosition (startPixel);
}

void Waveform::setEndMarker (juce::int64 sample)
{
    sample = clampToWave (sample);
    endMarker = sample;
    endPixel = pixelFor (sample);
}

void Waveform::setPlayPosition (juce::int64 sample)
{
    if (sample >= 0 && sample < waveLength)
        needle.setPosition (pixelFor (sample));
}

void Waveform::mouseDown (const juce::MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (event);
}

void Waveform::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag (event);
}

void Waveform::paint (juce::Graphics& g)
{
    if (peaks.empty())
        renderBackground();

    g.drawImageAt (overviewImage, 0, 0);

    g.setColour (outsideRangeColour);
    g.fillRect (0, 0, juce::jmin (startPixel, getWidth()), getHeight());

    // An end marker at 0 is no range end yet.
    if (endMarker > 0 && endPixel < getWidth())
        g.fillRect (juce::jmax (0, endPixel), 0, getWidth() - juce::jmax (0, endPixel), getHeight());

    drawRuler (g);

    // Over the shading, which would otherwise swallow the name once the range starts past it.
    drawCaption (g);
}

void Waveform::resized()
{
    view.setWidth (getWidth());

    if (peaks.empty())
        return;

    viewChanged();
    setPlayPosition (startMarker);
}

void Waveform::drawRuler (juce::Graphics& g) const
{
    if (grid.empty() || waveLength <= 0)
        return;

    const auto width = (float) getWidth();
    g.setColour (rulerColour);
    g.fillRect (0.0f, 0.0f, width, (float) rulerHeight);

    const auto firstVisible = std::lower_bound (grid.begin(), grid.end(), (juce::int64) view.getFirstSample(),
                                                [] (const GridMark& m, juce::int64 s) { return m.sample < s; });
    const auto pixelsPerBeat = grid.size() > 1 ? width
                                                     * (float) ((double) (grid.back().sample - grid.front().sample)
                                                                / (double) (grid.size() - 1) / view.getVisibleSamples())
                                               : width;

    // Bars are counted in beats per bar of the first whole bar; so many bars are skipped between
    // numbers that they do not run into each other.
    const auto beatsPerBar = [this]
    {
        for (size_t k = 0; k < grid.size(); ++k)
            if (grid[k].bar > 0)
                for (size_t j = k + 1; j < grid.size(); ++j)
                    if (grid[j].bar > 0)
                        return (float) (j - k);
        return 4.0f;
    }();
    const auto pixelsPerBar = pixelsPerBeat * beatsPerBar;
    const auto showBeats = pixelsPerBeat >= minimumTickSpacing;
    auto barStep = 1;

    while (pixelsPerBar * (float) barStep < minimumNumberSpacing)
        barStep *= 2;

    g.setFont ((float) rulerHeight - 3.0f);

    for (auto mark = firstVisible; mark != grid.end(); ++mark)
    {
        const auto x = (float) view.pixelFor ((double) mark->sample);

        if (x >= width)
            break;

        if (mark->bar > 0 && (mark->bar - 1) % barStep == 0)
        {
            g.setColour (barLineColour);
            g.drawVerticalLine ((int) x, (float) rulerHeight, (float) getHeight());
            g.setColour (barColour);
            g.drawVerticalLine ((int) x, 0.0f, (float) rulerHeight);
            g.drawSingleLineText (juce::String (mark->bar), (int) x + 3, rulerHeight - 3);
        }
        else if (showBeats)
        {
            g.setColour (beatColour);
            g.drawVerticalLine ((int) x, (float) rulerHeight * 0.5f, (float) rulerHeight);
        }
    }
}

void Waveform::setPositionSource (std::function<std::optional<juce::int64>()> source)
{
    positionSource = std::move (source);
}

void Waveform::timerCallback()
{
    if (positionSource != nullptr)
    {
        if (const auto position = positionSource())
        {
            // A zoomed view that the needle leaves turns over like a page, the needle near its left.
            if (view.isZoomed() && *position < waveLength && ! view.contains ((double) *position))
                scrollTo ((double) *position - followMargin * view.getVisibleSamples());

            setPlayPosition (*position);
        }
    }

    needle.setBounds (needle.getPosition(), 0, needleWidth, getHeight());
}
