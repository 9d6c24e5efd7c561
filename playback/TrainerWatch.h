#pragma once

#include "PassInterlude.h"

#include <juce_events/juce_events.h>

#include <functional>

// Brings the trainer's progress from the audio thread to the message thread: while it runs, it
// looks at the interlude's published pass and phase every few milliseconds and reports each
// change (a new pass and its speed, a count-in, a gap) through the callback. Polling keeps the
// audio thread free of any message posting. Message thread only.
class TrainerWatch : private juce::Timer
{
public:
    using Report = std::function<void (const PassInterlude::Progress&)>;

    static constexpr int intervalMs = 20;

    TrainerWatch (const PassInterlude& interludeToWatch, Report reportChange);
    ~TrainerWatch() override;

    void start();
    void stop();

private:
    void timerCallback() override;

    const PassInterlude& interlude;
    Report report;
    int lastPass = 0;
    PassInterlude::Phase lastPhase = PassInterlude::Phase::waiting;
};
