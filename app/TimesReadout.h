#pragma once

#include "Player.h"
#include "SongAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The times along the foot of the overview: where the needle is and how long the file is, the
// play range's start and end (which the user may type), and, once the music has a grid, each in
// bars and beats. It reads the player on a timer, so it shows what any control or key did.
// Message thread.
class TimesReadout final : public juce::Component, private juce::Timer
{
public:
    // setRange moves the play range (start, end in samples) as one step of undo.
    TimesReadout (Player& player, SongAnalysis& music, std::function<void (juce::int64, juce::int64)> setRange);
    ~TimesReadout() override;

    juce::Label& getPosition() noexcept { return position; }
    juce::Label& getRangeStart() noexcept { return rangeStart; }
    juce::Label& getRangeEnd() noexcept { return rangeEnd; }

    // Reads the player now, as the timer does.
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int preferredHeight = 18;
    static constexpr int refreshIntervalMs = 50;

private:
    void timerCallback() override { refresh(); }
    void typed (bool startEdge);
    juce::String timeAndBars (juce::int64 sample) const;

    Player& player;
    SongAnalysis& music;
    std::function<void (juce::int64, juce::int64)> setRange;
    juce::Label position, rangeCaption, rangeStart, rangeDash, rangeEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimesReadout)
};
