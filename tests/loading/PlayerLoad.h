#pragma once

#include "Player.h"

#include <optional>

// Loads a file as the main window's open action does (Player::load on the loading thread, the
// outcome reported on the message thread) and runs the message loop until the outcome comes.
class PlayerLoad final : private Player::Listener
{
public:
    explicit PlayerLoad (Player& playerToUse)
        : player (playerToUse)
    {
        player.addListener (this);
    }
    ~PlayerLoad() override { player.removeListener (this); }

    // The load's result, or nothing when it had not finished after timeoutMs.
    std::optional<juce::Result> load (const juce::File& file, int timeoutMs = 120000)
    {
        outcome.reset();
        player.load (file);

        for (int waited = 0; ! outcome && waited < timeoutMs; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return outcome;
    }

private:
    void loadFinished (const juce::File&, const juce::Result& result) override { outcome = result; }

    Player& player;
    std::optional<juce::Result> outcome;
};
