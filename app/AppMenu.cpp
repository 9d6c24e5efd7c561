/*
 * Builds the menu bar from a fixed table of menus and command categories. Each category's commands
 * are fetched from the command manager every time a menu opens, so the menus list whatever
 * commands are registered then.
 */
#include "AppMenu.h"

namespace
{
// Which command categories each menu lists, in order, separated by lines.
const std::vector<std::pair<const char*, std::vector<const char*>>> menus = {
    { "File", { "File" } },
    { "Edit", { "Edit" } },
    { "Play", { "Play", "Range", "Speed", "Sound", "View", "Grid" } },
    { "Practice", { "Practice" } },
    { "Help", { "Help" } },
};
} // namespace

AppMenu::AppMenu (juce::ApplicationCommandManager& manager)
    : commands (manager)
{
    // While watched, the manager's changes to commands or key mappings make the bar refresh its
    // menus.
    setApplicationCommandManagerToWatch (&commands);
}

juce::StringArray AppMenu::getMenuBarNames()
{
    juce::StringArray names;

    for (auto& menu : menus)
        names.add (menu.first);

    return names;
}

juce::PopupMenu AppMenu::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;

    // An index outside the table gives an empty menu instead of reading past it.
    if (! juce::isPositiveAndBelow (index, (int) menus.size()))
        return menu;

    for (auto* category : menus[(size_t) index].second)
    {
        // A line goes in only once the menu has items, so no menu starts with a separator.
        if (menu.getNumItems() > 0)
            menu.addSeparator();

        // Commands hidden from the key editor, such as the continuous controls, stay out of the
        // menus too.
        for (auto id : commands.getCommandsInCategory (category))
            if (auto* info = commands.getCommandForID (id);
                info != nullptr && (info->flags & juce::ApplicationCommandInfo::hiddenFromKeyEditor) == 0)
                menu.addCommandItem (&commands, id);
    }

    return menu;
}
