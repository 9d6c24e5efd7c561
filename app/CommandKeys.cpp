/*
 * Sends key presses from every attached window through the command manager's key mappings, except
 * while a text editor has the focus. With hold to play on, the play command's keys instead become
 * press and release pairs: keyPressed records the held key and invokes play with isKeyDown true,
 * and keyStateChanged notices its release and invokes play with false. Windows are held by safe
 * pointers, so a deleted one drops out.
 */
#include "CommandKeys.h"

CommandKeys::CommandKeys (juce::ApplicationCommandManager& manager, juce::CommandID play)
    : commands (manager),
      playCommand (play)
{
}

CommandKeys::~CommandKeys()
{
    // Deleted windows are skipped; the rest must stop calling a listener that is being destroyed.
    for (auto& window : windows)
        if (window != nullptr)
            window->removeKeyListener (this);
}

void CommandKeys::attachTo (juce::Component& window)
{
    // Deleted windows are pruned first. A window already in the list returns early, so attaching
    // it twice adds the listener only once.
    windows.removeIf ([] (auto& w) { return w == nullptr; });

    for (auto& w : windows)
        if (w == &window)
            return;

    windows.add (&window);
    window.addKeyListener (this);
}

bool CommandKeys::isTyping()
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

bool CommandKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (isTyping())
        return false;

    auto& mappings = *commands.getKeyMappings();

    // Only keys mapped to play take this path. With hold to play off, play goes through the
    // mappings like any other command.
    if (holdToPlay && mappings.getKeyPressesAssignedToCommand (playCommand).contains (key))
    {
        // The key's own repeats while it is held change nothing.
        if (! heldPlayKey.isValid())
        {
            heldPlayKey = key;
            invokePlay (key, true, origin);
        }

        return true;
    }

    return mappings.keyPressed (key, origin);
}

bool CommandKeys::keyStateChanged (bool, juce::Component* origin)
{
    // Any key change on a watched window checks the held key. Once it is up, std::exchange clears
    // it before play is invoked, so the next press starts a fresh hold.
    if (heldPlayKey.isValid() && ! heldPlayKey.isCurrentlyDown())
    {
        const auto released = std::exchange (heldPlayKey, {});
        invokePlay (released, false, origin);
        return true;
    }

    return false;
}

void CommandKeys::invokePlay (const juce::KeyPress& key, bool isKeyDown, juce::Component* origin)
{
    juce::ApplicationCommandTarget::InvocationInfo info (playCommand);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    info.keyPress = key;
    info.isKeyDown = isKeyDown;
    info.originatingComponent = origin;
    // false: invoked at once, not posted to the message queue.
    commands.invoke (info, false);
}
