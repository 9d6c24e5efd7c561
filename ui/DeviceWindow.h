#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The audio settings window's content: the framework's device selector on the main window's
// device manager, drawn in the window's look. Whichever way the window goes away, destroying
// this content stores the device state through the callback it was given, so a choice made here
// is kept for the next start.
class DeviceContentComponent final : public juce::Component
{
public:
    DeviceContentComponent (juce::AudioDeviceManager& deviceManager, std::function<void()> storeDeviceState);
    ~DeviceContentComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::AudioDeviceSelectorComponent& getSelector() { return *selector; }
    juce::Button& getCloseButton() noexcept { return closeButton; }

    // What the "close" button does: the window sets it.
    std::function<void()> onClose;

private:
    std::function<void()> storeDeviceState;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    juce::TextButton closeButton { "close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceContentComponent)
};

// The top-level "Audio settings" window, in the look of the window that opened it, so that it
// matches the main window beside it. It deletes itself when its close button is pressed, so its
// opener must hold it only through a Component::SafePointer.
class DeviceWindow final : public juce::DocumentWindow
{
public:
    explicit DeviceWindow (juce::LookAndFeel& look);
    ~DeviceWindow() override;

    void closeButtonPressed() override;
    // Escape closes it, as its close button does.
    bool keyPressed (const juce::KeyPress& key) override;

    // Creates a window holding a DeviceContentComponent for the device manager, places it at the
    // top centre of the main display and shows it. The desktop owns the returned window; the look
    // must outlive it.
    static DeviceWindow* open (juce::AudioDeviceManager& deviceManager, std::function<void()> storeDeviceState,
                               juce::LookAndFeel& look);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceWindow)
};
