/*
 * Tests the audio settings window that DeviceWindow::open builds over a device manager holding
 * SilentDeviceType. They check its title and that the selector lists outputs singly and hides
 * MIDI. They also check that the chosen device reaches the settings file only when the window
 * goes, whether by its close button or by being deleted. The fixture initialises the manager from
 * what Persistence loads out of a fresh temporary folder, and the callback passed to open is what
 * saves. The helpers find combo boxes, list boxes and labels by walking the selector's component
 * tree by type.
 */
#include <gtest/gtest.h>

#include "app/Persistence.h"
#include "helpers/SilentDeviceType.h"
#include "helpers/TempFolder.h"
#include "ui/DeviceWindow.h"
#include "ui/VelmarLookAndFeel.h"

namespace
{
// Depth-first search of the subtree below parent, not parent itself, appending each component
// whose dynamic type is ComponentType in child order; found is appended to and never cleared.
template <typename ComponentType>
void collectChildren (juce::Component& parent, juce::Array<ComponentType*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<ComponentType*> (child))
            found.add (match);

        // Recursing into every child, matched or not, reaches boxes nested inside the selector's
        // sub-panels.
        collectChildren (*child, found);
    }
}

// The selector's combo box that lists the output devices of the current type.
juce::ComboBox* findOutputDeviceBox (juce::Component& selector)
{
    juce::Array<juce::ComboBox*> boxes;
    collectChildren (selector, boxes);

    // The box is picked by content rather than position: the first box with an item equal to
    // SilentDeviceType::secondDevice, or null when no box lists it.
    for (auto* box : boxes)
        for (int i = 0; i < box->getNumItems(); ++i)
            if (box->getItemText (i) == SilentDeviceType::secondDevice)
                return box;

    return nullptr;
}

// Selecting with a synchronous notification lets the selector's listeners switch the device before
// this returns; with no matching item nothing is selected.
void chooseItem (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
}
} // namespace

class SettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        deviceManager.addAudioDeviceType (std::make_unique<SilentDeviceType>());
        // No inputs, two outputs, the loaded state if any, and true to fall back to a default
        // device; an empty string means no error.
        ASSERT_EQ (deviceManager.initialise (0, 2, persistence.loadDeviceSettings().get(), true), "");
    }

    // The SafePointer turns null once the window deletes itself, which the closing tests check.
    juce::Component::SafePointer<DeviceWindow> openWindow()
    {
        // This callback is the only writer of the settings file here, so the file's existence
        // shows whether the window saved.
        return DeviceWindow::open (
            deviceManager, [this] { persistence.saveDeviceSettings (deviceManager); }, look);
    }

    VelmarLookAndFeel look;
    TempFolder temp;
    // Declared after temp because its folder is built from temp's path.
    Persistence persistence { temp.get().getChildFile ("Skelwick").getChildFile ("Velmar") };
    juce::AudioDeviceManager deviceManager;
};

TEST_F (SettingsWindow, OpensAsTheAudioSettingsWindowWithTheSelector)
{
    auto window = openWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Audio settings");
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isResizable());

    auto* content = dynamic_cast<DeviceContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_NE (findOutputDeviceBox (content->getSelector()), nullptr);

    // The four outputs of the device are listed one by one (pairs would give two rows), and
    // nothing about MIDI is shown.
    juce::Array<juce::ListBox*> lists;
    collectChildren (content->getSelector(), lists);
    // Exactly one list box is expected: the output channel list.
    ASSERT_EQ (lists.size(), 1);
    EXPECT_EQ (lists[0]->getModel()->getNumRows(), 4);

    juce::Array<juce::Label*> labels;
    collectChildren (content->getSelector(), labels);
    for (auto* label : labels)
        EXPECT_FALSE (label->getText().containsIgnoreCase ("MIDI")) << label->getText();

    // Deleting the window here keeps it from outliving the fixture's look and device manager.
    delete window.getComponent();
}

TEST_F (SettingsWindow, CloseButtonWithoutChangeWritesNothingOnAFirstStart)
{
    auto window = openWindow();
    ASSERT_NE (window, nullptr);

    window->closeButtonPressed();

    EXPECT_EQ (window, nullptr) << "the window deletes itself";
    // With nothing chosen on a first start, closing must not create the file.
    EXPECT_FALSE (persistence.getSettingsFile().exists());
}

// Each way the window can go: its close button, or being deleted by the main window (which
// happens when playback starts, before the file dialogs and at shutdown).
class SettingsWindowClosing : public SettingsWindow, public ::testing::WithParamInterface<bool>
{};

TEST_P (SettingsWindowClosing, StoresTheDeviceChosenInTheSelector)
{
    // true closes through the close button; false deletes the window directly, as the main window
    // does.
    const bool byCloseButton = GetParam();
    auto window = openWindow();
    ASSERT_NE (window, nullptr);

    auto* content = dynamic_cast<DeviceContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    auto* outputBox = findOutputDeviceBox (content->getSelector());
    ASSERT_NE (outputBox, nullptr);

    chooseItem (*outputBox, SilentDeviceType::secondDevice);
    ASSERT_EQ (deviceManager.getCurrentAudioDevice()->getName(), SilentDeviceType::secondDevice);
    EXPECT_FALSE (persistence.getSettingsFile().exists()) << "the file is written when the window goes";

    if (byCloseButton)
        window->closeButtonPressed();
    else
        delete window.getComponent();

    EXPECT_EQ (window, nullptr);
    // The saved state is read back as XML, and its output device attribute must name the device
    // chosen above.
    const auto saved = persistence.loadDeviceSettings();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("audioOutputDeviceName"), SilentDeviceType::secondDevice);
}

// The test name suffix tells the two ways of closing apart.
INSTANTIATE_TEST_SUITE_P (SettingsWindow, SettingsWindowClosing, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "ByCloseButton" : "ByMainWindow"; });

TEST (SettingsWindowOnLinux, OffersAlsaAndJack)
{
    // The program's own device manager, with the platform's device types: no sound card and
    // no JACK server are needed to list the types.
    juce::AudioDeviceManager deviceManager;
    deviceManager.initialise (0, 2, nullptr, true);

    VelmarLookAndFeel look;
    // An empty callback: this window saves nothing.
    juce::Component::SafePointer<DeviceWindow> window = DeviceWindow::open (deviceManager, {}, look);
    ASSERT_NE (window, nullptr);
    auto* content = dynamic_cast<DeviceContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);

    juce::Array<juce::ComboBox*> boxes;
    collectChildren (content->getSelector(), boxes);

    // Item texts from every combo box are gathered, since the type box is not told apart from the
    // others.
    juce::StringArray typeNames;
    for (auto* box : boxes)
        for (int i = 0; i < box->getNumItems(); ++i)
            typeNames.add (box->getItemText (i));

    EXPECT_TRUE (typeNames.contains ("ALSA")) << typeNames.joinIntoString (", ");
    EXPECT_TRUE (typeNames.contains ("JACK")) << typeNames.joinIntoString (", ");

    delete window.getComponent();
}
