#include "CommandPanel.h"

CommandPanel::CommandPanel()
{
    setInterceptsMouseClicks (false, true);
}

void CommandPanel::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    CommandSpecs::appendIds (specs, commands);
}

void CommandPanel::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (CommandSpecs::describe (specs, commandID, result))
        describeState (commandID, result);
}
