#pragma once

#include "Player.h"
#include "PolledReadout.h"
#include "SongAnalysis.h"

#include <functional>

// The song's key and tuning beside the pitch, as the selected configuration plays them
// (HeardKey::describe): "E minor, −12 cents", "G minor at +3, −12 cents". It says so while the
// analysis runs and is empty before a file. It reads the player on a timer, so it follows the
// pitch and the speed whoever sets them (a key, MIDI, the trainer with varispeed on).
// Message thread.
class KeyReadout final : public PolledReadout
{
public:
    // `selectedConfiguration` says whose pitch to follow: 0 for A, 1 for B.
    KeyReadout (const Player& player, const SongAnalysis& music, std::function<int()> selectedConfiguration);

private:
    juce::String currentText() const override;

    const Player& player;
    const SongAnalysis& music;
    std::function<int()> selectedConfiguration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyReadout)
};
