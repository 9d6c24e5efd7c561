#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Player;
class SongAnalysis;
class EditHistory;

// What every panel of the main window is given: the player it drives and the analysis of its
// music, the command manager its
// buttons invoke their commands through, the undo history its edits go into, the settings that
// outlive a run, and the one line of notice over the overview. The main content owns all of them
// and outlives its panels. A window that a panel opens takes the keys too. Message thread.
struct PanelContext
{
    Player& player;
    SongAnalysis& music;
    juce::ApplicationCommandManager& commands;
    EditHistory& history;
    juce::PropertySet& properties;
    std::function<void (const juce::String&)> showNotice;
    // Lets the commands' keys work in another window of the program.
    std::function<void (juce::Component& window)> attachKeys;
};
