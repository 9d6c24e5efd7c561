#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One command as a panel declares it: its id, what the menus and the keys window call it, its
// category (the menu it sits in) and its default keys. A panel keeps a table of these and answers
// the command manager from it, so its commands are listed where they are carried out.
struct CommandSpec
{
    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    std::vector<juce::KeyPress> keys;
    int flags = 0;
};

namespace CommandSpecs
{
inline void appendIds (const std::vector<CommandSpec>& specs, juce::Array<juce::CommandID>& ids)
{
    for (auto& spec : specs)
        ids.add (spec.id);
}

// Fills `info` from the table; false when the id is not in it.
inline bool describe (const std::vector<CommandSpec>& specs, juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    for (auto& spec : specs)
    {
        if (spec.id != id)
            continue;

        info.setInfo (spec.name, spec.description, spec.category, spec.flags);

        for (auto& key : spec.keys)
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
} // namespace CommandSpecs
