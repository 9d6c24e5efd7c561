/*
 * Turns unmodified key presses on the window it is attached to into loop and marker actions, and
 * leaves every other key to the window's other listeners.
 */
#include "SessionKeys.h"

SessionKeys::SessionKeys (std::function<void (int)> playLoopAt, std::function<void()> addMarkerHere)
    : playLoop (std::move (playLoopAt)),
      addMarker (std::move (addMarkerHere))
{
}

SessionKeys::~SessionKeys()
{
    attachTo (nullptr);
}

// Moves the listener from the old window to the new one; attaching to the same window again does
// nothing, and nullptr detaches.
void SessionKeys::attachTo (juce::Component* newWindow)
{
    if (window == newWindow)
        return;

    if (window != nullptr)
        window->removeKeyListener (this);

    window = newWindow;

    if (window != nullptr)
        window->addKeyListener (this);
}

bool SessionKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isAnyModifierKeyDown())
    {
        const auto code = key.getKeyCode();

        if (code >= '1' && code <= '9')
        {
            // '1' plays index 0 and '9' plays index 8.
            playLoop (code - '1');
            return true;
        }

        if (code == 'M' || code == 'm')
        {
            addMarker();
            return true;
        }
    }

    return false;
}
