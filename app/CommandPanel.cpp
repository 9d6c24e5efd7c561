/*
 * Answers the command manager from the panel's table, adding each subclass's live state.
 */
#include "CommandPanel.h"

CommandPanel::CommandPanel()
{
    // Only children take clicks, so the panel's empty areas reach the panels beneath.
    setInterceptsMouseClicks (false, true);
}

void CommandPanel::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    CommandEntries::appendIds (entries, commands);
}

void CommandPanel::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (CommandEntries::describe (entries, commandID, result))
        describeState (commandID, result);
}
