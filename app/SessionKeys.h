#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The keys of named loops and markers: 1 to 9 play the loops in the order of the list, M adds a
// marker at the play position. Like the buttons' shortcuts they act without modifiers, and they
// listen on the window the main content lies in, so they work wherever the focus is in it (a
// value box being edited keeps its keys). Message thread.
class SessionKeys final : public juce::KeyListener
{
public:
    SessionKeys (std::function<void (int loopIndex)> playLoop, std::function<void()> addMarker);
    ~SessionKeys() override;

    // Listens on `window` from now on (on nothing when null).
    void attachTo (juce::Component* window);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    std::function<void (int)> playLoop;
    std::function<void()> addMarker;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (SessionKeys)
};
