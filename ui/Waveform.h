#pragma once

#include "Needle.h"
#include "OverviewView.h"
#include "PeakCache.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Overview of the loaded file: one band of peak outline per channel over a light background with
// the logo, blue shading outside the play range, a red needle at the play position and, once the
// music has a grid, a beat ruler along the top. It shows the whole file or, zoomed, a stretch of
// it down to one sample a pixel (OverviewView); while something plays, a zoomed view follows the
// needle. The outline is summed from a multi-resolution peak cache into an image per view, so
// painting costs the same whatever the file's length and the zoom. Mouse presses and drags go to
// the parent unchanged.
class Waveform : public juce::Component, private juce::Timer
{
public:
    Waveform();
    ~Waveform() override;

    // A beat of the ruler: bar > 0 marks the bar's first beat and is drawn as its number.
    struct GridMark
    {
        juce::int64 sample;
        int bar;
    };

    // Message thread. Builds the peak cache of a new wave and shows the whole of it. The overview
    // reads the wave at fine zooms: it must outlive the overview or its next build.
    void buildOverview (const juce::AudioBuffer<float>& wave, const juce::String& name);

    // Message thread. The view: zooming keeps `sample` under its pixel; each call repaints and
    // tells onViewChanged.
    void zoomAround (juce::int64 sample, double factor);
    void showSamples (juce::int64 start, juce::int64 end);
    void scrollTo (double firstSample);
    void showWhole();
    const OverviewView& getView() const noexcept { return view; }
    std::function<void()> onViewChanged;

    // The sample under a pixel of the overview.
    juce::int64 sampleAtPixel (double pixel) const noexcept;

    // The ruler's beats, rising; none hides it.
    void setGrid (std::vector<GridMark> marks);
    const std::vector<GridMark>& getGrid() const noexcept { return grid; }

    // Message thread. Sample indices; both are clamped into the wave. The start marker also
    // moves the needle. Neither repaints: the callers do.
    void setStartMarker (juce::int64 sample);
    void setEndMarker (juce::int64 sample);

    // Moves the needle to a sample; positions outside the wave leave it where it is.
    void setPlayPosition (juce::int64 sample);

    // Where the needle is to stand while something plays, asked on the overview's timer (none:
    // nothing plays and the needle stays where the markers put it). The source must be cheap and
    // safe to call on the message thread, such as a load of an atomic that the audio thread writes.
    void setPositionSource (std::function<std::optional<juce::int64>()> source);

    juce::int64 getStartMarker() const noexcept { return startMarker; }
    juce::int64 getEndMarker() const noexcept { return endMarker; }
    int getStartPixel() const noexcept { return startPixel; }
    int getEndPixel() const noexcept { return endPixel; }
    // The peak of each pixel column of the view.
    const std::vector<PeakArray>& getPeaks() const noexcept { return peaks; }
    const Needle& getNeedle() const noexcept { return needle; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Moves the needle to the source's position, and a zoomed view after it when it leaves the
    // view; runs every needleIntervalMs.
    void timerCallback() override;

    static constexpr int needleIntervalMs = 25;
    static constexpr int rulerHeight = 14;

private:
    int pixelFor (juce::int64 sample) const noexcept;
    juce::int64 clampToWave (juce::int64 sample) const noexcept;
    void viewChanged();
    void renderBackground();
    void drawChannelBands();
    void drawCaption (juce::Graphics& g) const;
    void drawRuler (juce::Graphics& g) const;

    juce::int64 waveLength = 0;
    OverviewView view;
    PeakCache cache;
    std::vector<GridMark> grid;
    std::function<std::optional<juce::int64>()> positionSource;

    int startPixel = 0;
    int endPixel = 0; // 0 or less: no shading on the right
    juce::int64 startMarker = 0;
    juce::int64 endMarker = 0;
    Needle needle;
    std::vector<PeakArray> peaks;
    juce::Image overviewImage;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waveform)
};
