#include "DeviceWindow.h"

namespace
{
// The window's bounds: 400 x 280 at the top centre of the main display's user area shrunk by 200
// pixels on every side.
juce::Rectangle<int> settingsWindowBounds()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getPrimaryDisplay();

    if (display == nullptr && ! displays.displays.isEmpty())
        display = &displays.displays.getReference (0);

    const auto area = display != nullptr ? display->userArea.reduced (200) : juce::Rectangle<int>();
    const juce::RectanglePlacement placement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop
                                              | juce::RectanglePlacement::doNotResize);
    return placement.appliedTo (juce::Rectangle<int> (400, 280), area);
}
} // namespace

DeviceContentComponent::DeviceContentComponent (juce::AudioDeviceManager& deviceManager,
                                                std::function<void()> storeDeviceStateToUse)
    : storeDeviceState (std::move (storeDeviceStateToUse))
{
    setSize (400, 200);

    // No input channels: Velmar records nothing, so no input selector and no level meter.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 0, // input channels
                                                                     0, 256,              // output channels
                                                                     false,               // no MIDI inputs
                                                                     false,               // no MIDI output
                                                                     false,               // channels one by one
                                                                     false); // rate and buffer shown directly
    addAndMakeVisible (*selector);

    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };
    closeButton.setTooltip ("Close the audio settings [Esc]");
    addAndMakeVisible (closeButton);
}

DeviceContentComponent::~DeviceContentComponent()
{
    if (storeDeviceState)
        storeDeviceState();

    selector.reset();
}

void DeviceContentComponent::paint (juce::Graphics& g)
{
    // The selector paints itself with its parent; asking it to repaint from here would keep
    // the window repainting for as long as it is open.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void DeviceContentComponent::resized()
{
    // The size is set before the selector exists. The selector's row names are right-aligned
    // against their controls from its left edge: a margin keeps the longest clear of the frame.
    auto area = getLocalBounds();
    closeButton.setBounds (area.removeFromBottom (36).removeFromRight (90).reduced (8, 6));

    if (selector != nullptr)
        selector->setBounds (area.reduced (12, 0));
}

DeviceWindow::DeviceWindow (juce::LookAndFeel& look)
    : DocumentWindow ("Audio settings", look.findColour (juce::ResizableWindow::backgroundColourId),
                      juce::DocumentWindow::allButtons, true)
{
    setLookAndFeel (&look);
}

DeviceWindow::~DeviceWindow()
{
    // The content goes first, while the look it is drawn with is still set.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

bool DeviceWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }

    return DocumentWindow::keyPressed (key);
}

void DeviceWindow::closeButtonPressed()
{
    // Deleting the content stores the device state before the window goes.
    clearContentComponent();
    delete this;
}

DeviceWindow* DeviceWindow::open (juce::AudioDeviceManager& deviceManager, std::function<void()> storeDeviceState,
                                  juce::LookAndFeel& look)
{
    auto* window = new DeviceWindow (look);
    window->setUsingNativeTitleBar (true);
    auto* content = new DeviceContentComponent (deviceManager, std::move (storeDeviceState));
    content->onClose = [window] { window->closeButtonPressed(); };
    window->setContentOwned (content, true);
    window->setResizable (false, false);
    window->setBounds (settingsWindowBounds());
    window->setVisible (true);
    return window;
}
