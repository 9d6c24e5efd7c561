#pragma once

#include <gtest/gtest.h>

#include "MainContentComponent.h"
#include "helpers/FindComponent.h"
#include "helpers/MessageLoop.h"
#include "helpers/SilentDeviceType.h"
#include "helpers/TempFolder.h"

#include <functional>

// Builds the real main content with its settings kept in a temporary folder, and finds its
// controls the way a user does: by their tooltips (unique for every control) or their text,
// in whichever panel they lie.
class ContentFixture : public ::testing::Test
{
protected:
    void SetUp() override { content = std::make_unique<MainContentComponent> (temp.get()); }
    void TearDown() override { content = nullptr; }

    template <typename Type = juce::TextButton>
    Type& control (const juce::String& tooltip)
    {
        auto* found = FindComponent::withTooltip<Type> (*content, tooltip);

        if (found == nullptr)
            throw std::runtime_error (("no control with tooltip " + tooltip).toStdString());

        return *found;
    }

    juce::Label& label (const juce::String& text)
    {
        auto* found = FindComponent::first (*content,
                                            [&] (juce::Component& c)
                                            {
            auto* l = dynamic_cast<juce::Label*> (&c);
            return l != nullptr && l->getText() == text;
        });

        if (found == nullptr)
            throw std::runtime_error (("no label " + text).toStdString());

        return dynamic_cast<juce::Label&> (*found);
    }

    Waveform& waveform() { return content->getOverview().getWaveform(); }

    juce::TextButton& openButton() { return control ("Open an audio file [O]"); }
    juce::TextButton& playButton() { return control ("Play toggle [SPACE]"); }
    juce::TextButton& pauseButton() { return control ("Pause playback [P]"); }
    juce::TextButton& settingsButton() { return control ("Audio settings window [A]"); }
    juce::TextButton& loopButton() { return control ("Loop the sample [L]"); }
    juce::TextButton& naturaliseButton()
    {
        return control ("Slide the formants to counter the pitch to help naturalise speech more closely. [N]");
    }
    juce::TextButton& freezeButton() { return control ("Freeze the playback and loop the moment in time [F]"); }
    juce::TextButton& resetButton()
    {
        return control ("Reset pitch, formant, speed, mix and the play range; loops and markers stay [R]");
    }
    juce::TextButton& streamButton() { return control ("Stream the real-time output as a WAV [S]"); }
    juce::TextButton& saveButton()
    {
        return control ("Save the current output as a WAV, AIFF, FLAC or Ogg Vorbis file [Ctrl+S]");
    }
    juce::TextButton& aButton() { return control ("Select 'A' configuration"); }
    juce::TextButton& bButton() { return control ("Select 'B' configuration"); }
    juce::Slider& mixSlider() { return control<juce::Slider> ("Mix A to B amount"); }
    juce::Slider& pitchSlider()
    {
        return control<juce::Slider> ("Pitch shift in semi-tones. Use SHIFT to remove snapping");
    }
    juce::Slider& formantSlider()
    {
        return control<juce::Slider> ("Formant shift in semi-tones. Use SHIFT to remove snapping");
    }
    juce::Slider& speedSlider()
    {
        return control<juce::Slider> ("Speed in percent of original. Use SHIFT to remove snapping");
    }

    // A user's click: the button toggles (if it is a toggle) and its listeners run.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        ASSERT_TRUE (MessageLoop::drain());
    }

    // A press or drag at (x, y) of the overview, arriving as the overview hands it on.
    void pressOverview (float x, float y, juce::ModifierKeys mods = {})
    {
        waveform().mouseDown (overviewEvent (x, y, mods));
    }
    void dragOverview (float x, float y, juce::ModifierKeys mods = {})
    {
        waveform().mouseDrag (overviewEvent (x, y, mods));
    }

    juce::MouseEvent overviewEvent (float x, float y, juce::ModifierKeys mods)
    {
        const juce::Point<float> position (x, y);
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &waveform(),
                 &waveform(),
                 now,
                 position,
                 now,
                 1,
                 false };
    }

    // Opens a file as the open dialog or a drop does and runs the message loop until its load
    // has ended. True when that file is the one in memory afterwards.
    bool loadFile (const juce::File& file)
    {
        content->openFile (file);
        waitForLoad();
        return content->getPlayer().getCurrentFile() == file;
    }

    // Opens an output device that never calls back, as a machine with a sound card has one: play
    // then starts the transport (without a device it says there is none). The device runs at
    // 48 kHz; a file already loaded is loaded again at that rate.
    void openSilentDevice()
    {
        content->deviceManager.addAudioDeviceType (std::make_unique<SilentDeviceType>());
        content->deviceManager.setCurrentAudioDeviceType ("Silent", true);
        ASSERT_NE (content->deviceManager.getCurrentAudioDevice(), nullptr);
        waitForLoad();
    }

    // Runs the message loop until no load (from a drop, or a new device rate) is running.
    void waitForLoad()
    {
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return ! content->getPlayer().isLoading(); }, 60000));
    }

    static void moveSlider (juce::Slider& slider, double value) { slider.setValue (value, juce::sendNotificationSync); }

    // The alert window that is showing, if any.
    static juce::AlertWindow* showingAlert()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (alert->isVisible())
                    return alert;

        return nullptr;
    }

    // Presses the alerts away; they go asynchronously, so the message loop has to run.
    static void dismissAlerts()
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            auto* alert = showingAlert();

            if (alert == nullptr)
                return;

            alert->exitModalState (0);
            MessageLoop::waitUntil ([alert = juce::Component::SafePointer<juce::Component> (alert)]
                                    { return alert == nullptr || ! alert->isVisible(); });
        }
    }

    TempFolder temp;
    std::unique_ptr<MainContentComponent> content;
};
