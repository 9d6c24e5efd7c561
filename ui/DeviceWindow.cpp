#include "DeviceWindow.h"

namespace
{
const juce::Colour settingsBackground { 0xffd3d3d3 };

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

    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager,
                                                                     0, 256, // input channels
                                                                     0, 256, // output channels
                                                                     false, // no MIDI inputs
                                                                     false, // no MIDI output
                                                                     false, // channels one by one
                                                                     false); // rate and buffer shown directly

    selectorLookAndFeel = std::make_unique<juce::LookAndFeel_V2>();
    selectorLookAndFeel->setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff778899));
    selectorLookAndFeel->setColour (juce::ListBox::backgroundColourId, settingsBackground);
    selectorLookAndFeel->setColour (juce::ComboBox::backgroundColourId, settingsBackground);
    selectorLookAndFeel->setColour (juce::ListBox::textColourId, juce::Colours::black);
    selectorLookAndFeel->setColour (juce::ComboBox::textColourId, juce::Colours::black);

    selector->setLookAndFeel (selectorLookAndFeel.get());
    addAndMakeVisible (*selector);
}

DeviceContentComponent::~DeviceContentComponent()
{
    if (storeDeviceState)
        storeDeviceState();

    selector.reset();
    selectorLookAndFeel.reset();
}

void DeviceContentComponent::paint (juce::Graphics& g)
{
    // The selector paints itself with its parent; asking it to repaint from here would keep
    // the window repainting for as long as it is open.
    g.fillAll (settingsBackground);
}

void DeviceContentComponent::resized()
{
    // The size is set before the selector exists.
    if (selector != nullptr)
        selector->setBounds (getLocalBounds());
}

DeviceWindow::DeviceWindow()
    : DocumentWindow ("Audio settings", settingsBackground, juce::DocumentWindow::allButtons, true)
{
}

DeviceWindow::~DeviceWindow() = default;

void DeviceWindow::closeButtonPressed()
{
    // Deleting the content stores the device state before the window goes.
    clearContentComponent();
    delete this;
}

DeviceWindow* DeviceWindow::open (juce::AudioDeviceManager& deviceManager, std::function<void()> storeDeviceState)
{
    auto* window = new DeviceWindow();
    window->setUsingNativeTitleBar (true);
    window->setContentOwned (new DeviceContentComponent (deviceManager, std::move (storeDeviceState)), true);
    window->setResizable (false, false);
    window->setBounds (settingsWindowBounds());
    window->setVisible (true);
    return window;
}
