#include "Waveform.h"

#include "Palette.h"

#include <BinaryData.h>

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
    peaks.clear();

    const auto width = getWidth();
    const auto numSamples = (juce::int64) wave.getNumSamples();
    waveLength = numSamples;
    widthForPositions = width;

    for (int c = 0; c < wave.getNumChannels(); ++c)
        peaks.push_back (PeakArray::fromSamples (wave.getReadPointer (c), numSamples, width));

    renderBackground();
    drawChannelBands();

    startPixel = pixelFor (startMarker);
    endPixel = pixelFor (endMarker);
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
    const juce::Rectangle<float> backdrop (
        (float) captionX - captionPadding, (float) captionBaseline - font.getAscent() - captionPadding,
        font.getStringWidthFloat (caption) + 2.0f * captionPadding, font.getHeight() + 2.0f * captionPadding);
    g.setColour (captionBackdropColour);
    g.fillRoundedRectangle (backdrop, captionPadding);

    g.setColour (captionColour);
    g.setFont (font);
    g.drawSingleLineText (caption, captionX, captionBaseline);
}

int Waveform::pixelFor (juce::int64 sample) const noexcept
{
    const auto length = waveLength;

    // Nothing built yet: every marker sits at the left edge and shades nothing.
    if (length <= 0)
        return 0;

    return (int) ((double) sample / (double) length * widthForPositions);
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
    g.fillRect (0, 0, startPixel, getHeight());

    if (endPixel > 0)
        g.fillRect (endPixel, 0, getWidth() - endPixel, getHeight());

    // Over the shading, which would otherwise swallow the name once the range starts past it.
    drawCaption (g);
}

void Waveform::resized()
{
    widthForPositions = getWidth();

    if (peaks.empty())
        return;

    startPixel = pixelFor (startMarker);
    endPixel = pixelFor (endMarker);
    setPlayPosition (startMarker);
}

void Waveform::setPositionSource (std::function<std::optional<juce::int64>()> source)
{
    positionSource = std::move (source);
}

void Waveform::timerCallback()
{
    if (positionSource != nullptr)
        if (const auto position = positionSource())
            setPlayPosition (*position);

    needle.setBounds (needle.getPosition(), 0, needleWidth, getHeight());
}
