#include "OverviewView.h"

#include <gtest/gtest.h>

namespace
{
// 60 minutes at 48 kHz: the longest file the overview is made for.
constexpr juce::int64 hourSamples = 60LL * 60 * 48000;
constexpr int width = 1000;

OverviewView hourView()
{
    OverviewView view;
    view.setWidth (width);
    view.setWave (hourSamples);
    return view;
}

TEST (OverviewView, ShowsTheWholeWaveUntilZoomed)
{
    auto view = hourView();
    EXPECT_FALSE (view.isZoomed());
    EXPECT_EQ (view.sampleAt (0.0), 0.0);
    EXPECT_EQ (view.sampleAt (width), (double) hourSamples);
    EXPECT_EQ (view.pixelFor ((double) hourSamples / 2), width / 2);
}

// Zooming in all the way from the whole hour ends at one sample a pixel, with the sample under
// the mouse still under it, however far in the file it lies and however many steps it takes.
struct AnchorCase
{
    const char* name;
    double anchorPixel;
    double factor;
};

class ZoomAnchor : public ::testing::TestWithParam<AnchorCase>
{};

TEST_P (ZoomAnchor, KeepsTheSampleUnderItsPixelDownToOneSampleAPixel)
{
    auto view = hourView();
    const auto& c = GetParam();
    const auto anchor = view.sampleAt (c.anchorPixel);

    // Enough steps to pass the deepest zoom; the view stops there.
    for (int step = 0; step < 200; ++step)
        view.zoomAround (anchor, c.factor);

    EXPECT_DOUBLE_EQ (view.getVisibleSamples(), (double) width) << "one sample a pixel, no deeper";
    // Within a pixel: the first sample is clamped into the wave near either end.
    EXPECT_NEAR (view.pixelFor (anchor), c.anchorPixel, 1.0);
    EXPECT_GE (view.getFirstSample(), 0.0);
    EXPECT_LE (view.getFirstSample() + view.getVisibleSamples(), (double) hourSamples);

    // Every pixel is a distinct sample and maps back onto itself.
    for (int x = 0; x < width; x += 97)
        EXPECT_DOUBLE_EQ (view.pixelFor (view.sampleAt (x)), x);

    for (int step = 0; step < 200; ++step)
        view.zoomAround (anchor, 1.0 / c.factor);

    EXPECT_FALSE (view.isZoomed()) << "zooming out ends at the whole wave";
    EXPECT_EQ (view.getFirstSample(), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Table, ZoomAnchor,
                          ::testing::Values (AnchorCase { "middle", 500.0, 1.25 }, AnchorCase { "left_edge", 0.0, 2.0 },
                                             AnchorCase { "last_pixel", 999.0, 1.5 },
                                             AnchorCase { "near_the_start", 3.0, 1.1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OverviewView, ScrollingStaysInsideTheWave)
{
    auto view = hourView();
    view.show (1000.0, 5000.0);
    ASSERT_DOUBLE_EQ (view.getVisibleSamples(), 4000.0);

    view.scrollTo ((double) hourSamples);
    EXPECT_DOUBLE_EQ (view.getFirstSample() + view.getVisibleSamples(), (double) hourSamples);
    EXPECT_TRUE (view.contains ((double) hourSamples - 1));

    view.scrollTo (-1.0e12);
    EXPECT_EQ (view.getFirstSample(), 0.0);
    EXPECT_DOUBLE_EQ (view.getVisibleSamples(), 4000.0) << "scrolling never zooms";
}

TEST (OverviewView, ShowingARangeNarrowerThanThePixelsShowsOneSampleAPixel)
{
    auto view = hourView();
    view.show (hourSamples - 10.0, (double) hourSamples);
    EXPECT_DOUBLE_EQ (view.getVisibleSamples(), (double) width);
    EXPECT_DOUBLE_EQ (view.getFirstSample(), (double) (hourSamples - width)) << "kept inside the wave";
}

TEST (OverviewView, AWiderWindowKeepsTheZoomedStretch)
{
    auto view = hourView();
    view.show (48000.0, 96000.0);
    view.setWidth (2 * width);
    EXPECT_DOUBLE_EQ (view.getFirstSample(), 48000.0);
    EXPECT_DOUBLE_EQ (view.getVisibleSamples(), 48000.0);

    OverviewView whole = hourView();
    whole.setWidth (2 * width);
    EXPECT_FALSE (whole.isZoomed()) << "the whole wave stays whole";
}

TEST (OverviewView, AShortWaveIsShownOneSampleAPixel)
{
    OverviewView view;
    view.setWidth (400);
    view.setWave (100);
    EXPECT_FALSE (view.isZoomed());
    EXPECT_EQ (view.pixelFor (99.0), 99.0);

    view.zoomAround (50.0, 4.0);
    EXPECT_FALSE (view.isZoomed()) << "nothing finer to show";
}
} // namespace
