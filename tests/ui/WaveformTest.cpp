#include "PixelProbe.h"

#include "Waveform.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::Colour background { 0xfff5f5f5 };
const juce::Colour black { 0xff000000 };
const juce::Colour separator { 0xffd3d3d3 };
const juce::Colour shading { 0xc02020e0 };
const juce::Colour red { 0xffff0000 };

constexpr int overviewWidth = 400;
constexpr int overviewHeight = 200;
constexpr int waveSamples = 4000; // ten samples per column at the overview's width

using Level = float (*) (int channel, int column);

// A wave whose samples alternate in sign at the given peak level, column by column, so each
// column's peak is exactly the level asked for.
juce::AudioBuffer<float> makeWave (int numChannels, int numSamples, Level level, int columns = overviewWidth)
{
    juce::AudioBuffer<float> wave (numChannels, numSamples);
    const auto samplesPerColumn = juce::jmax (1, numSamples / columns);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            wave.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * level (c, i / samplesPerColumn));

    return wave;
}

float halfScale (int, int)
{
    return 0.5f;
}

struct BuiltOverview
{
    explicit BuiltOverview (int numChannels = 1, int height = overviewHeight, Level level = halfScale,
                            int numSamples = waveSamples, const juce::String& name = {})
    {
        waveform.setSize (overviewWidth, height);
        waveform.buildOverview (wave = makeWave (numChannels, numSamples, level), name);
    }

    juce::Image paint() { return PixelProbe::paint (waveform, juce::Colours::white); }

    // Before the overview, which reads it at fine zooms, so that it goes after it.
    juce::AudioBuffer<float> wave;
    Waveform waveform;
};

struct Probe
{
    int x, y;
    juce::Colour expected;
};

struct BandCase
{
    const char* name;
    int numChannels;
    int height;
    int numSamples;
    Level level;
    std::vector<Probe> probes;
};

class OverviewBands : public ::testing::TestWithParam<BandCase>
{};

// Probes sit at least two pixels away from every outline edge, so no anti-aliasing is involved
// and the colours are exact; x = 30 and x = 370 lie outside the logo.
TEST_P (OverviewBands, DrawsEachChannelInItsBand)
{
    const auto& band = GetParam();
    BuiltOverview overview (band.numChannels, band.height, band.level, band.numSamples);
    const auto image = overview.paint();

    ASSERT_EQ (overview.waveform.getPeaks().size(), (size_t) band.numChannels);

    for (const auto& probe : band.probes)
        EXPECT_EQ (image.getPixelAt (probe.x, probe.y).getARGB(), probe.expected.getARGB())
            << "at (" << probe.x << ", " << probe.y << ")";
}

INSTANTIATE_TEST_SUITE_P (
    Table, OverviewBands,
    ::testing::Values (
        // Half scale fills the middle half of the full height.
        BandCase { "mono",
                   1,
                   200,
                   waveSamples,
                   halfScale,
                   { { 30, 55, black },
                     { 30, 145, black },
                     { 30, 45, background },
                     { 30, 155, background },
                     { 370, 100, black },
                     { 398, 100, black } } },
        // Two bands of height / 2 with a grey line between them; full scale reaches the band's
        // edges, and with an odd height the bottom row keeps the background.
        BandCase { "stereo",
                   2,
                   201,
                   waveSamples,
                   [] (int channel, int column) { return channel == 0 ? 0.5f : (column < 200 ? 1.0f : 0.5f); },
                   { { 30, 30, black },
                     { 30, 70, black },
                     { 30, 20, background },
                     { 30, 80, background },
                     { 30, 101, black },
                     { 30, 199, black },
                     { 30, 200, background },
                     { 370, 100, separator },
                     { 370, 110, background },
                     { 370, 130, black },
                     { 370, 200, background } } },
        // Peaks above full scale spill into the next band: nothing clips them.
        BandCase { "loud",
                   2,
                   200,
                   waveSamples,
                   [] (int channel, int) { return channel == 0 ? 1.5f : 0.0f; },
                   { { 30, 5, black }, { 30, 115, black }, { 30, 100, separator }, { 30, 130, background } } },
        // Fewer samples than columns: one sample per column, the rest of the band stays flat.
        BandCase { "short file",
                   1,
                   200,
                   100,
                   halfScale,
                   { { 50, 60, black }, { 50, 140, black }, { 370, 60, background }, { 370, 100, background } } }),
    [] (const auto& info) { return juce::String (info.param.name).replaceCharacter (' ', '_').toStdString(); });

TEST (Waveform, EmptyOverviewShowsBackgroundWithLogoAtFortyPercent)
{
    Waveform waveform;
    waveform.setSize (overviewWidth, overviewHeight);
    waveform.timerCallback();
    const auto image = PixelProbe::paint (waveform, juce::Colours::white);

    const auto logo = juce::ImageCache::getFromMemory (BinaryData::VelmarLogo_png, BinaryData::VelmarLogo_pngSize);
    ASSERT_EQ (logo.getWidth(), 166);
    ASSERT_EQ (logo.getHeight(), 73);

    // Centred with truncating halves: (200 - 83, 100 - 36).
    const juce::Point<int> logoOrigin { 117, 64 };
    int opaqueInk = 0, wrongInk = 0, wrongClear = 0;

    for (int y = 0; y < logo.getHeight(); ++y)
    {
        for (int x = 0; x < logo.getWidth(); ++x)
        {
            const auto ink = logo.getPixelAt (x, y);
            const auto shown = image.getPixelAt (logoOrigin.x + x, logoOrigin.y + y);

            if (ink.getAlpha() == 0)
            {
                wrongClear += shown != background ? 1 : 0;
            }
            else if (ink.getAlpha() == 255)
            {
                ++opaqueInk;
                // Two steps of 255 allow for the renderer's 8-bit rounding of the 40 % blend.
                wrongInk += PixelProbe::distance (shown, background.interpolatedWith (ink, 0.4f)) > 2 ? 1 : 0;
            }
        }
    }

    EXPECT_GT (opaqueInk, 500);
    EXPECT_EQ (wrongInk, 0);
    EXPECT_EQ (wrongClear, 0);

    // No shading anywhere outside the logo, and the needle is a 2-pixel red line at the left edge.
    EXPECT_EQ (image.getPixelAt (0, 5), red);
    EXPECT_EQ (image.getPixelAt (1, 190), red);
    EXPECT_EQ (image.getPixelAt (5, 5), background);
    EXPECT_EQ (image.getPixelAt (2, 190), background);
    EXPECT_EQ (image.getPixelAt (399, 0), background);
    EXPECT_EQ (image.getPixelAt (300, 199), background);
}

TEST (Waveform, ShadesOutsideTheRangeMarkers)
{
    BuiltOverview overview;
    auto& waveform = overview.waveform;
    waveform.setStartMarker (1000);
    waveform.setEndMarker (3000);
    ASSERT_EQ (waveform.getStartPixel(), 100);
    ASSERT_EQ (waveform.getEndPixel(), 300);

    auto image = overview.paint();
    const auto shadedBackground = background.overlaidWith (shading);

    // Two steps of 255 allow for the renderer's rounding of the 75 % blend.
    EXPECT_LE (PixelProbe::distance (image.getPixelAt (50, 10), shadedBackground), 2);
    EXPECT_LE (PixelProbe::distance (image.getPixelAt (99, 190), shadedBackground), 2);
    EXPECT_EQ (image.getPixelAt (100, 10), background);
    EXPECT_EQ (image.getPixelAt (299, 10), background);
    EXPECT_LE (PixelProbe::distance (image.getPixelAt (300, 10), shadedBackground), 2);
    EXPECT_LE (PixelProbe::distance (image.getPixelAt (399, 190), shadedBackground), 2);
    EXPECT_LE (PixelProbe::distance (image.getPixelAt (350, 100), black.overlaidWith (shading)), 2);

    // An end marker at 0 and a start marker at 0 shade nothing.
    waveform.setStartMarker (0);
    waveform.setEndMarker (0);
    image = overview.paint();
    EXPECT_EQ (image.getPixelAt (350, 10), background);
    EXPECT_EQ (image.getPixelAt (50, 10), background);
}

struct MarkerCase
{
    juce::int64 requested;
    juce::int64 stored;
    int pixel;
    bool movesNeedle;
};

class MarkerClamp : public ::testing::TestWithParam<MarkerCase>
{};

TEST_P (MarkerClamp, StartMarkerIsClampedIntoTheWave)
{
    BuiltOverview overview;
    auto& waveform = overview.waveform;
    waveform.setPlayPosition (2345);
    const auto needleBefore = waveform.getNeedle().getPosition();
    ASSERT_EQ (needleBefore, 234);

    waveform.setStartMarker (GetParam().requested);

    EXPECT_EQ (waveform.getStartMarker(), GetParam().stored);
    EXPECT_EQ (waveform.getStartPixel(), GetParam().pixel);
    EXPECT_EQ (waveform.getNeedle().getPosition(), GetParam().movesNeedle ? GetParam().pixel : needleBefore);
}

TEST_P (MarkerClamp, EndMarkerIsClampedTheSameWayAndLeavesTheNeedle)
{
    BuiltOverview overview;
    auto& waveform = overview.waveform;
    waveform.setPlayPosition (2345);

    waveform.setEndMarker (GetParam().requested);

    EXPECT_EQ (waveform.getEndMarker(), GetParam().stored);
    EXPECT_EQ (waveform.getEndPixel(), GetParam().pixel);
    EXPECT_EQ (waveform.getNeedle().getPosition(), 234);
}

// Pixel = trunc(sample / 4000 * 400). The end of the wave itself is a valid marker, but it
// is no play position, so the needle stays.
INSTANTIATE_TEST_SUITE_P (Table, MarkerClamp,
                          ::testing::Values (MarkerCase { 1000, 1000, 100, true }, MarkerCase { 1009, 1009, 100, true },
                                             MarkerCase { 0, 0, 0, true }, MarkerCase { -5, 0, 0, true },
                                             MarkerCase { 3999, 3999, 399, true },
                                             MarkerCase { waveSamples, waveSamples, 400, false },
                                             MarkerCase { waveSamples + 5, waveSamples - 1, 399, true }));

TEST (Waveform, NeedleFollowsOnlyPlayPositionsInsideTheWave)
{
    BuiltOverview overview;
    auto& waveform = overview.waveform;

    struct Step
    {
        juce::int64 position;
        int needleX;
    };
    const Step steps[] = { { 2000, 200 }, { waveSamples, 200 }, { waveSamples + 100, 200 }, { -1, 200 }, { 3999, 399 },
                           { 0, 0 },      { 1234, 123 } };

    for (const auto& step : steps)
    {
        waveform.setPlayPosition (step.position);
        EXPECT_EQ (waveform.getNeedle().getPosition(), step.needleX) << "position " << step.position;
    }

    // The needle component moves only when the timer runs.
    EXPECT_EQ (waveform.getNeedle().getX(), 0);
    waveform.timerCallback();
    EXPECT_EQ (waveform.getNeedle().getBounds(), juce::Rectangle<int> (123, 0, 2, overviewHeight));

    const auto image = overview.paint();
    EXPECT_EQ (image.getPixelAt (123, 10), red);
    EXPECT_EQ (image.getPixelAt (124, 190), red);
    EXPECT_EQ (image.getPixelAt (125, 10), background);

    // A click on the needle reaches the needle, which ignores it, rather than the overview.
    waveform.setVisible (true);
    EXPECT_EQ (waveform.getComponentAt (124, 10), &waveform.getNeedle());
}

TEST (Waveform, ResizeRecomputesMarkerPixelsAndMovesNeedleToStart)
{
    BuiltOverview overview;
    auto& waveform = overview.waveform;
    waveform.setStartMarker (1000);
    waveform.setEndMarker (3000);
    waveform.setPlayPosition (2500);

    waveform.setSize (200, overviewHeight);

    EXPECT_EQ (waveform.getStartPixel(), 50);
    EXPECT_EQ (waveform.getEndPixel(), 150);
    EXPECT_EQ (waveform.getNeedle().getPosition(), 50);
}

TEST (Waveform, MarkersBeforeTheFirstBuildShadeNothingAndLeaveTheNeedle)
{
    Waveform waveform;
    waveform.setSize (overviewWidth, overviewHeight);
    waveform.setStartMarker (500);
    waveform.setEndMarker (900);
    waveform.setPlayPosition (700);

    EXPECT_EQ (waveform.getStartPixel(), 0);
    EXPECT_EQ (waveform.getEndPixel(), 0);
    EXPECT_EQ (waveform.getNeedle().getPosition(), 0);

    const auto image = PixelProbe::paint (waveform, juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (50, 10), background);
    EXPECT_EQ (image.getPixelAt (350, 10), background);
}

TEST (Waveform, EveryBuildReplacesThePeaksAndKeepsTheMarkers)
{
    BuiltOverview overview (2);
    auto& waveform = overview.waveform;
    waveform.setStartMarker (1000);

    waveform.setSize (300, overviewHeight);
    overview.wave = makeWave (1, 8000, halfScale, 300);
    waveform.buildOverview (overview.wave, "b.wav");

    ASSERT_EQ (waveform.getPeaks().size(), 1u);
    EXPECT_EQ (waveform.getPeaks()[0].values.size(), 300u);
    EXPECT_EQ (waveform.getStartMarker(), 1000);
    EXPECT_EQ (waveform.getStartPixel(), 37); // trunc(1000 / 8000 * 300)
}

TEST (Waveform, CaptionIsDrawnInDarkGreenAtTheTopLeft)
{
    const auto isGreen = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 30; };
    const juce::Rectangle<int> captionArea { 0, 0, 60, 14 };

    BuiltOverview named (1, overviewHeight, halfScale, waveSamples, "a.wav");
    EXPECT_GT (PixelProbe::countPixels (named.paint(), captionArea, isGreen), 10);
    EXPECT_EQ (PixelProbe::countPixels (named.paint(), captionArea.withX (80), isGreen), 0);

    BuiltOverview unnamed;
    EXPECT_EQ (PixelProbe::countPixels (unnamed.paint(), captionArea, isGreen), 0);
}

// Once the play range starts past the name, the blue shading lies over it: the name must keep
// its own colour on a backdrop that it stands out from.
TEST (Waveform, TheFileNameStaysReadableOverTheShading)
{
    const juce::Colour caption { 0xff006400 };
    const auto isGreen = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 30; };
    const juce::Rectangle<int> captionArea { 0, 0, 120, 16 };

    BuiltOverview overview (1, overviewHeight, halfScale, waveSamples, "shaded-take.wav");
    overview.waveform.setStartMarker (waveSamples / 2);
    ASSERT_EQ (overview.waveform.getStartPixel(), overviewWidth / 2);
    const auto image = overview.paint();

    EXPECT_GT (PixelProbe::countPixels (image, captionArea, isGreen), 20)
        << "the name is drawn in its green, not blued";

    // The darkest pixel of the glyphs against the backdrop just left of the first letter (the
    // name starts 6 pixels in), on a row through the letters.
    const auto backdrop = image.getPixelAt (4, 6);
    EXPECT_GT (PixelProbe::distance (backdrop, background.overlaidWith (shading)), 60)
        << "a backdrop, not the bare shading";
    EXPECT_GE (PixelProbe::contrastRatio (backdrop, caption), 4.5);

    // Outside the name the shading is as before.
    EXPECT_LE (PixelProbe::distance (image.getPixelAt (150, 30), background.overlaidWith (shading)), 2);
}

TEST (Waveform, NarrowOverviewBuildsWithoutOutline)
{
    for (auto width : { 0, 1 })
    {
        const auto wave = makeWave (2, 64, halfScale, 1);
        Waveform waveform;
        waveform.setSize (width, overviewHeight);
        waveform.buildOverview (wave, "x");

        ASSERT_EQ (waveform.getPeaks().size(), 2u);
        EXPECT_EQ (waveform.getPeaks()[0].values.size(), (size_t) width);
    }
}

struct MouseRecorder : public juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { pressed.push_back ({ &e, e.position }); }
    void mouseDrag (const juce::MouseEvent& e) override { dragged.push_back ({ &e, e.position }); }

    struct Seen
    {
        const juce::MouseEvent* event;
        juce::Point<float> position;
    };
    std::vector<Seen> pressed, dragged;
};

TEST (Waveform, HandsPressesAndDragsToTheParentUnchanged)
{
    MouseRecorder parent;
    parent.setSize (600, 400);
    Waveform waveform;
    parent.addAndMakeVisible (waveform);
    waveform.setBounds (50, 70, overviewWidth, overviewHeight);

    const juce::Point<float> where { 30.0f, 40.0f };
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(),
                                   where,
                                   juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                   juce::MouseInputSource::defaultPressure,
                                   0.0f,
                                   0.0f,
                                   0.0f,
                                   0.0f,
                                   &waveform,
                                   &waveform,
                                   now,
                                   where,
                                   now,
                                   1,
                                   false };

    waveform.mouseDown (event);
    waveform.mouseDrag (event);

    ASSERT_EQ (parent.pressed.size(), 1u);
    ASSERT_EQ (parent.dragged.size(), 1u);
    EXPECT_EQ (parent.pressed[0].event, &event);
    EXPECT_EQ (parent.pressed[0].position, where); // still relative to the overview
    EXPECT_EQ (parent.dragged[0].event, &event);
}
} // namespace

// A zoomed view turns over like a page when the needle leaves it, so that the needle stays in
// sight while playing; the whole view never moves.
TEST (Waveform, AZoomedViewFollowsTheNeedleOutOfIt)
{
    BuiltOverview overview (1, overviewHeight, halfScale, 40000);
    auto& waveform = overview.waveform;
    juce::int64 playing = 100;
    waveform.setPositionSource ([&playing]() -> std::optional<juce::int64> { return playing; });

    waveform.showSamples (0, 4000);
    playing = 4500;
    waveform.timerCallback();
    EXPECT_TRUE (waveform.getView().contains (4500.0));
    EXPECT_DOUBLE_EQ (waveform.getView().getVisibleSamples(), 4000.0) << "following never zooms";
    EXPECT_LT (waveform.getView().pixelFor (4500.0), overviewWidth / 4) << "the needle near the left edge";
    EXPECT_EQ (waveform.getNeedle().getPosition(), (int) waveform.getView().pixelFor (4500.0));

    const auto first = waveform.getView().getFirstSample();
    playing = 4600;
    waveform.timerCallback();
    EXPECT_EQ (waveform.getView().getFirstSample(), first) << "inside the view the view stays";

    waveform.showWhole();
    playing = 39000;
    waveform.timerCallback();
    EXPECT_FALSE (waveform.getView().isZoomed());
}

// The ruler: a bar's number at its first beat, ticks at the other beats, the caption below it.
TEST (Waveform, TheRulerShowsBarNumbersAndBeatTicks)
{
    BuiltOverview overview (1, overviewHeight, halfScale, waveSamples, "song.wav");
    auto& waveform = overview.waveform;
    const auto isLight = [] (juce::Colour c) { return c.getBrightness() > 0.9f; };

    const auto before = overview.paint();
    EXPECT_GT (PixelProbe::countPixels (before, { 0, 0, 400, 4 }, isLight), 300) << "no ruler yet";

    // A bar every 400 samples (40 pixels) of four beats.
    std::vector<Waveform::GridMark> marks;

    for (juce::int64 beat = 0; beat < 40; ++beat)
        marks.push_back ({ 100 * beat, beat % 4 == 0 ? (int) beat / 4 + 1 : 0 });

    waveform.setGrid (marks);
    const auto image = overview.paint();
    EXPECT_EQ (PixelProbe::countPixels (image, { 0, 0, 400, 1 }, isLight), 10) << "ten bar lines through the top row";
    EXPECT_TRUE (isLight (image.getPixelAt (40, 2))) << "bar 2 at 400 samples";
    EXPECT_FALSE (isLight (image.getPixelAt (50, 2))) << "a beat's tick stays in the ruler's lower half";
    EXPECT_NE (image.getPixelAt (50, Waveform::rulerHeight - 2), image.getPixelAt (55, Waveform::rulerHeight - 2));
    EXPECT_GT (PixelProbe::countPixels (image, { 42, 0, 10, Waveform::rulerHeight }, isLight), 4) << "its number";
}
