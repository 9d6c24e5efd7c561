#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Short gain ramps at the edges of what the listener hears. A pause, a stop, a seek or a jump to
// another range lets one more block play and fades it out over a few milliseconds before it takes
// hold, ending in exact silence; the sound that follows a fade-out (the resume, the new position,
// the next play) fades in the same way, and so does playback that starts from silence. A cut from
// nothing to full level, or back, is a click.
//
// Real time: every operation works in place on the block and allocates nothing. prepare runs
// before the device calls back.
class OutputRamp
{
public:
    static constexpr double rampSeconds = 0.005;

    void prepare (double sampleRate) noexcept;

    // Ramps the block down to silence over the ramp's length (or the block's, when it is shorter)
    // and clears what follows; the next sound fades in.
    void fadeOut (const juce::AudioSourceChannelInfo& block) noexcept;

    // The next block starts a fade-in from silence.
    void startFadeIn() noexcept { rampPosition = 0; }

    // Fades the block in while a fade-in is due, across as many blocks as the ramp takes.
    void fadeInIfDue (const juce::AudioSourceChannelInfo& block) noexcept;

    bool isFadingIn() const noexcept { return rampPosition < rampLength; }

private:
    int rampLength = 240;
    int rampPosition = 240; // samples of the fade-in already played; rampLength when none is due
};
