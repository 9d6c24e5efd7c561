#pragma once

// The speed control's scale. A control value v (-24 ... 24) counts equal-tempered steps of speed,
// 12 log2 (speed ratio): v >= 0 is one step per unit, below zero one unit is two steps, and far
// enough below -24 steps (25 %) the scale turns backwards, mirrored about -48 steps, reaching
// backwards 100 % at v = -24.
//
// Two readings of one value live here side by side. Playback (the adapter) decides what is heard:
// it turns backwards strictly below -24 steps, in single precision. The speed slider describes the
// value in its text and snapping: it turns a tenth of a step later, so the last stretch above the
// turn still reads as forwards just under 25 %.
// Plain arithmetic without the framework; safe on any thread.

// The speeds the control reaches, in percent of the original: forwards from slowest to fastest,
// backwards from slowest to fastestBackwards.
namespace SpeedReach
{
constexpr double slowest = 25.0, fastest = 400.0, fastestBackwards = 100.0;

// Whether a percent (negative: backwards) is one the control reaches.
constexpr bool contains (double percent) noexcept
{
    return (percent >= slowest && percent <= fastest) || (percent <= -slowest && percent >= -fastestBackwards);
}
} // namespace SpeedReach

// How playback reads a control value: speed in percent of the original and the direction.
struct PlaybackSpeed
{
    float percent;
    bool backwards;
};

PlaybackSpeed playbackSpeedForControl (float control) noexcept;

// The control value that playback reads as `percent` of the original speed, a negative percent
// meaning backwards. Forwards and backwards 25 % meet at one value; backwards 25 % is given the
// value just past the turn, so that it really plays backwards.
float controlForPlaybackPercent (double percent) noexcept;

// The slider's reading: speed in percent of the original for a control value, and whether it
// reads as backwards.
struct SpeedReading
{
    double percent;
    bool backwards;
};

SpeedReading speedForValue (double value);

// The control value that the slider reads as `ratio` (1 = original speed) in the given direction.
double speedValueForRatio (double ratio, bool backwards);

// The control value that the slider reads as `percent` of the original speed, a negative percent
// meaning backwards.
double speedValueForPercent (double percent);
