#pragma once

#include "Player.h"
#include "SessionKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Export and import of a session as a .velmar file, so that a teacher can hand a student the
// loops, markers and speeds of a song. An import takes whatever of the file fits the song in
// memory. What happened is said in one line through `notice`. Message thread.
class SessionExchange
{
public:
    // `showSound` puts an imported session's controls onto the window and into the player.
    SessionExchange (SessionKeeper& sessions, Player& player, juce::PropertySet& properties,
                     std::function<void (const SoundSettings&)> showSound,
                     std::function<void (const juce::String&)> notice);

    bool exportSession (const juce::File& file);
    bool importSession (const juce::File& file);
    void exportFromChooser();
    void importFromChooser();

private:
    SessionKeeper& sessions;
    Player& player;
    juce::PropertySet& properties;
    std::function<void (const SoundSettings&)> showSound;
    std::function<void (const juce::String&)> notice;
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
