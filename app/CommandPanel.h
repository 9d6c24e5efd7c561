#pragma once

#include "CommandEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A part of the main window: a component that owns its controls and carries out its own commands.
// It lies over the whole window and lets the mouse through wherever it has no control, so panels
// can share rows. It answers the command manager from its table of commands, adds what only it
// knows (whether a command can act now, whether it is ticked) and passes every other command on
// to the next panel in the chain the window sets up. Message thread.
class CommandPanel : public juce::Component, public juce::ApplicationCommandTarget
{
public:
    CommandPanel();

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return next; }
    void setNextCommandTarget (juce::ApplicationCommandTarget* target) noexcept { next = target; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) final;

protected:
    void setCommands (std::vector<CommandEntry> commands) { entries = std::move (commands); }

    // A command's state now: whether it can act, whether it is ticked. None by default.
    virtual void describeState (juce::CommandID, juce::ApplicationCommandInfo&) {}

private:
    std::vector<CommandEntry> entries;
    juce::ApplicationCommandTarget* next = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandPanel)
};
