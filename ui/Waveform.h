#pragma once

#include "Needle.h"
#include "PeakArray.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Overview of the whole loaded file: one band of peak outline per channel over a light
// background with the logo, blue shading outside the play range and a red needle at the play
// position. The outline is drawn once into a cached image per build, so painting costs the same
// whatever the file's length. Mouse presses and drags go to the parent unchanged.
class Waveform : public juce::Component, private juce::Timer
{
public:
    Waveform();
    ~Waveform() override;

    // Message thread. Rebuilds the peaks and the cached image for the current size.
    void buildOverview (const juce::AudioBuffer<float>& wave, const juce::String& name);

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
    const std::vector<PeakArray>& getPeaks() const noexcept { return peaks; }
    const Needle& getNeedle() const noexcept { return needle; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Moves the needle to the source's position; runs every needleIntervalMs.
    void timerCallback() override;

    static constexpr int needleIntervalMs = 25;

private:
    int pixelFor (juce::int64 sample) const noexcept;
    juce::int64 clampToWave (juce::int64 sample) const noexcept;
    void renderBackground();
    void drawChannelBands();
    void drawCaption (juce::Graphics& g) const;

    juce::int64 waveLength = 0;
    int widthForPositions = 0;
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
