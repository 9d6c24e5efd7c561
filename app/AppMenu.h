#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The menu bar: File, Edit, Play, Practice and Help, each listing the commands of its categories
// with their keys, ticks and greyed-out states as the command manager has them. Choosing an item
// invokes its command like its key does. Message thread.
class AppMenu final : public juce::MenuBarModel
{
public:
    explicit AppMenu (juce::ApplicationCommandManager& commands);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

private:
    juce::ApplicationCommandManager& commands;

    JUCE_DECLARE_NON_COPYABLE (AppMenu)
};
