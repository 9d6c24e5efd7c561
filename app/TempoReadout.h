#pragma once

#include "Player.h"
#include "SongAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The song's tempo beside the speed, and the tempo the speed plays it at: "112 BPM → 90 BPM at
// 80 %", "112 BPM" at the original speed, "no steady beat" where the analysis found none. It reads
// the player on a timer, so it follows the speed whoever sets it (a key, MIDI, the trainer).
// Message thread.
class TempoReadout final : public juce::Label, private juce::Timer
{
public:
    TempoReadout (const Player& player, const SongAnalysis& music);
    ~TempoReadout() override;

    // The line for a song's tempo (absent: no steady beat) played at `speedPercent` (negative:
    // backwards).
    static juce::String describe (std::optional<double> songBpm, double speedPercent);

    // Reads the player now, as the timer does.
    void refresh();

    static constexpr int refreshIntervalMs = 100;

private:
    void timerCallback() override { refresh(); }

    const Player& player;
    const SongAnalysis& music;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoReadout)
};
