#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The keys of every Velmar window: a key press goes to the command it is mapped to, in whichever
// window has the focus, except while a text field has it (typing a loop's name or a value types).
// With "hold to play" on, the keys of `playCommand` play while held and pause when let go: such a
// key invokes the command with isKeyDown true on the press and false on the release, whatever
// the framework's own flags say. Message thread.
class CommandKeys final : public juce::KeyListener
{
public:
    CommandKeys (juce::ApplicationCommandManager& commands, juce::CommandID playCommand);
    ~CommandKeys() override;

    // Listens on this window too, until it goes.
    void attachTo (juce::Component& window);

    void setHoldToPlay (bool shouldHold) noexcept { holdToPlay = shouldHold; }
    bool isHoldingToPlay() const noexcept { return holdToPlay; }

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    static bool isTyping();

private:
    void invokePlay (const juce::KeyPress& key, bool isKeyDown, juce::Component* origin);

    juce::ApplicationCommandManager& commands;
    const juce::CommandID playCommand;
    bool holdToPlay = false;
    juce::KeyPress heldPlayKey;
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    JUCE_DECLARE_NON_COPYABLE (CommandKeys)
};
