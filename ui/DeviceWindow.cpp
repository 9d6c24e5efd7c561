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

    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 256, // input channels
                                                                     0, 256,                // output channels
                                                                     false,                 // no MIDI inputs
                                                                     false,                 // no MIDI output
                                                                     false,                 // channels one by one
                                                                     false); // rate and buffer shown directly
    addAndMakeVisible (*selector);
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
    // The size is set before the selector exists.
    if (selector != nullptr)
        selector->setBounds (getLocalBounds());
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
    window->setContentOwned (new DeviceContentComponent (deviceManager, std::move (storeDeviceState)), true);
    window->setResizable (false, false);
    window->setBounds (settingsWindowBounds());
    window->setVisible (true);
    return window;
}
