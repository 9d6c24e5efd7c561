#pragma once

#include "Velmar.h"

#include <juce_core/juce_core.h>

#include <optional>

// What one configuration keeps of the stereo image (the engine's part, VelmarPart) and its band
// focus, with the words they are written in on a command line and in session files:
// a part is "all", "sides", "centre" or a position from -1 (left) to 1 (right); a band is
// "LOW-HIGH" in Hz. Plain values, copied freely.
struct PartSettings
{
    int part = PartChoice::all;
    float position = 0.0f; // -1 ... 1, for PartChoice::position
    float width = 0.25f;   // VelmarLimits::narrowestPartWidth ... widestPartWidth
    float amount = 1.0f;   // 0 ... 1
    // Where the part acts, and the focus's low and high cut, in Hz; open ends are 0 and openHigh.
    float bandLow = 0.0f, bandHigh = openHigh;
    float focusLow = 0.0f, focusHigh = openHigh;

    static constexpr float openHigh = VelmarLimits::highestBandHz;

    // The presets of the window: the part's and the focus's.
    static PartSettings noVoice();
    static PartSettings voiceOnly();
    static PartSettings leftGuitar();
    // Keeps only what sits at `position` (-1 ... 1), with the default width.
    static PartSettings atPosition (float position);
    static constexpr float voiceLow = 120.0f, voiceHigh = 9000.0f;
    static constexpr float bassHigh = 300.0f;
    static constexpr float guitarLow = 80.0f, guitarHigh = 5000.0f;

    VelmarPart toEngine() const noexcept;
    // Whether any setting differs from the whole input heard as it is.
    bool changesSound() const noexcept;
    bool operator== (const PartSettings& other) const noexcept;
    bool operator!= (const PartSettings& other) const noexcept { return ! (*this == other); }

    // "all", "sides", "centre" or the position as a number; none for anything else.
    static std::optional<PartSettings> parsePart (const juce::String& text);
    juce::String partText() const;

    // "LOW-HIGH" in Hz (0 <= LOW < HIGH); none for anything else.
    static std::optional<juce::Range<float>> parseBand (const juce::String& text);
    static juce::String bandText (float low, float high);
};
