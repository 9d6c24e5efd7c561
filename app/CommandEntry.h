#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One command as a panel declares it: its id, what the menus and the keys window call it, its
// category (the menu it sits in) and its default keys. A panel keeps a table of these and answers
// the command manager from it, so its commands are listed where they are carried out.
struct CommandEntry
{
    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    std::vector<juce::KeyPress> keys;
    int flags = 0;
};

namespace CommandEntries
{
inline void appendIds (const std::vector<CommandEntry>& entries, juce::Array<juce::CommandID>& ids)
{
    for (auto& entry : entries)
        ids.add (entry.id);
}

// Fills `info` from the table; false when the id is not in it.
inline bool describe (const std::vector<CommandEntry>& entries, juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    for (auto& entry : entries)
    {
        if (entry.id != id)
            continue;

        info.setInfo (entry.name, entry.description, entry.category, entry.flags);

        for (auto& key : entry.keys)
            info.addDefaultKeypress (key.getKeyCode(), key.getModifiers());

        return true;
    }

    return false;
}

inline juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}

inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys command { juce::ModifierKeys::commandModifier };
inline const juce::ModifierKeys commandShift { juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier };
} // namespace CommandEntries
