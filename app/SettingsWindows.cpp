/*
 * Opens the audio device window as the only settings window, and closes or counts the settings
 * windows through the pointers kept in settingsWindows.
 */
#include "DeviceWindow.h"
#include "MainContentComponent.h"

void MainContentComponent::showAudioSettings()
{
    closeSettingsWindows();
    settingsWindows.add (DeviceWindow::open (
        deviceManager, [this] { persistence.saveDeviceSettings (deviceManager); }, appLookAndFeel));
}

void MainContentComponent::closeSettingsWindows()
{
    // An entry whose window was already deleted reads null here, and deleting null does nothing.
    for (auto& window : settingsWindows)
        delete window.getComponent();

    settingsWindows.clear();
    settingsButton.setEnabled (true);
}

int MainContentComponent::getNumOpenSettingsWindows() const
{
    int open = 0;

    for (auto& window : settingsWindows)
        if (window != nullptr)
            ++open;

    return open;
}
