// Renders the main window and the windows beside it into PNG files, for a look by eye and for
// the README:
//     velmar_window_shots <folder>
// writes velmar-main-window.png (a file loaded, a play range marked past its name, the three
// sliders moved), velmar-part.png (the part at position -0.6, the left guitar),
// velmar-narrow-window.png (320 pixels wide, backwards at -100 % and the
// formants naturalised at pitch 0), velmar-practice-smallest.png (the practice window at its
// minimum size), velmar-message-box.png, velmar-saving.png (the progress
// window at 41 %) and velmar-audio-settings.png (with a stand-in device type whose devices never
// play, so that the selector has something to list on any machine); velmar-analysing.png (a song's
// music being analysed after its load), velmar-grid.png (its grid found: the ruler, the tempo
// beside the speed at 80 %, four bars looped with a key, snap to beats), velmar-grid-zoomed.png
// (zoomed to those four bars), velmar-key.png (a recording 12 cents flat played 3 semitones up and
// tuned to A440: the key and tuning beside the pitch) and velmar-varispeed.png (the same at 80 %
// with varispeed on).

#include "AppLook.h"
#include "MainContentComponent.h"
#include "helpers/SavePng.h"
#include "helpers/SilentDeviceType.h"
#include "helpers/StandaloneX11.h"
#include "KeysWindow.h"
#include "helpers/FindComponent.h"
#include "helpers/MessageLoop.h"
#include "helpers/TestSignals.h"
#include "helpers/WavFiles.h"
#include "SpeedScale.h"
#include "analysis/MusicSignals.h"

#include <cmath>
#include <iostream>

namespace
{
juce::File writeDemoSong (const juce::File& file)
{
    constexpr int channels = 2;
    constexpr double sampleRate = 48000.0;
    const auto interleaved = TestSignals::musicLike (sampleRate, (int) sampleRate * 8, channels);

    juce::AudioBuffer<float> wave (channels, (int) interleaved.size() / channels);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < wave.getNumSamples(); ++i)
            wave.setSample (c, i, interleaved[(size_t) (i * channels + c)]);

    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        new juce::FileOutputStream (file), sampleRate, (unsigned int) channels, 16, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (wave, 0, wave.getNumSamples()))
        return {};

    return file;
}

juce::Component* childWithTooltip (juce::Component& parent, const juce::String& tooltip)
{
    return FindComponent::withTooltip (parent, tooltip);
}

juce::MouseEvent mouseAt (juce::Component& content, int x, int y)
{
    const juce::Point<float> position ((float) x, (float) y);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             {},
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &content,
             &content,
             now,
             position,
             now,
             1,
             false };
}

void setSlider (juce::Component& content, const juce::String& tooltip, double value)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (childWithTooltip (content, tooltip)))
        slider->setValue (value, juce::sendNotificationSync);
}

void click (juce::Component& content, const juce::String& tooltip)
{
    if (auto* button = dynamic_cast<juce::Button*> (childWithTooltip (content, tooltip)))
        button->triggerClick();

    MessageLoop::drain();
}

// A message box as the program shows one; the caller deletes it.
juce::AlertWindow* makeAlert()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        "Error saving file",
        "The file cannot be written onto the one that is playing:\n/home/someone/music/demo-song.wav", "OK", {}, {},
        juce::MessageBoxIconType::WarningIcon, 1, nullptr);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmar_window_shots <folder>\n";
        return 2;
    }

    behaveAsStandaloneApplication();
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const juce::TemporaryFile scratch;
    scratch.getFile().createDirectory();
    const auto song = writeDemoSong (scratch.getFile().getChildFile ("demo-song.wav"));

    AppLook::DefaultLook programLook;
    bool ok = song.existsAsFile();

    {
        MainContentComponent content (scratch.getFile().getChildFile ("settings"));
        content.openFile (song);
        MessageLoop::waitUntil ([&] { return ! content.getPlayer().isLoading(); }, 60000);
        // The window as it stands once the music is known, without the analysis's progress over it.
        MessageLoop::waitUntil ([&] { return ! content.getMusic().isAnalysing(); }, 120000);

        // A play range from a fifth to four fifths of the overview, marked by a drag.
        auto& overviewPanel = content.getOverview();
        const auto overview = overviewPanel.getWaveform().getBounds();
        overviewPanel.mouseDown (mouseAt (content, overview.getX() + overview.getWidth() / 5, overview.getCentreY()));
        overviewPanel.mouseDrag (mouseAt (content, overview.getX() + overview.getWidth() * 4 / 5, overview.getCentreY()));
        // The needle follows on the overview's timer.
        MessageLoop::waitUntil (
            [&] { return overviewPanel.getWaveform().getNeedle().getX() > overview.getWidth() / 5 - 8; });

        setSlider (content, "Pitch shift in semi-tones. Use SHIFT to remove snapping", 7.5);
        setSlider (content, "Formant shift in semi-tones. Use SHIFT to remove snapping", -4.0);
        setSlider (content, "Speed in percent of original. Use SHIFT to remove snapping", 12.0 * std::log2 (1.565));
        // The times follow the range on their own timer.
        MessageLoop::waitUntil ([&] { return overviewPanel.getTimes().getRangeStart().getText().startsWith ("0:01"); });
        ok = ok && savePng (content, folder.getChildFile ("velmar-main-window.png"));

        // The left guitar picked by its place: the part row's position slider.
        setSlider (content, "Keep only what sits here between the speakers: -1 left, 0 centre, 1 right", -0.6);
        ok = ok && savePng (content, folder.getChildFile ("velmar-part.png"));

        content.setSize (320, 512);
        setSlider (content, "Pitch shift in semi-tones. Use SHIFT to remove snapping", 0.0);
        click (content, "Slide the formants to counter the pitch to help naturalise speech more closely. [N]");
        setSlider (content, "Speed in percent of original. Use SHIFT to remove snapping", -24.0);
        ok = ok && savePng (content, folder.getChildFile ("velmar-narrow-window.png"));
        content.setSize (1000, 512);

        {
            ProgressWindow progress ("Saving audio...", "Saving demo-song.wav", content, [] { return 0.41; }, {});
            // The bar glides to its value.
            MessageLoop::waitUntil ([&] { return progress.getPanel().getShownProgress() >= 0.41; }, 5000);
            ok = ok && savePng (progress.getPanel(), folder.getChildFile ("velmar-saving.png"));
        }

        // The practice window at its smallest, where every word must still read whole.
        content.getPractice().showPractice();
        if (auto* practiceWindow = content.getPractice().getPracticeWindow())
        {
            const auto* limits = practiceWindow->getConstrainer();
            practiceWindow->setSize (limits->getMinimumWidth(), limits->getMinimumHeight());
            MessageLoop::drain();
            ok = ok
                 && savePng (*practiceWindow->getContentComponent(),
                             folder.getChildFile ("velmar-practice-smallest.png"));
        }

        // The keys and MIDI window with a sustain pedal on play and a controller on the speed.
        auto& keysAndMidi = content.getKeysAndMidi();
        keysAndMidi.getBindings().bind ({ MidiBindings::Source::Type::controller, 1, 64 }, TransportPanel::playCommand);
        keysAndMidi.getBindings().bind ({ MidiBindings::Source::Type::controller, 1, 1 },
                                        SpeedPanel::speedControlCommand);
        keysAndMidi.showWindow();

        if (auto* keysWindow = keysAndMidi.getWindow())
        {
            keysWindow->getPanel().refresh();
            // The editor's tree fills its rows as the window comes up.
            MessageLoop::waitUntil ([&] { return keysWindow->isShowing(); });
            MessageLoop::drain();
            ok = ok && savePng (keysWindow->getPanel(), folder.getChildFile ("velmar-keys-and-midi.png"));
        }

        // A device type that lists devices on any machine, so that the selector shows its lists.
        content.deviceManager.addAudioDeviceType (std::make_unique<SilentDeviceType>());
        content.deviceManager.setCurrentAudioDeviceType ("Silent", true);
        content.showAudioSettings();
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DocumentWindow*> (juce::Desktop::getInstance().getComponent (i));
                window != nullptr && window->getName() == "Audio settings")
                ok = ok && savePng (*window->getContentComponent(), folder.getChildFile ("velmar-audio-settings.png"));
        content.closeSettingsWindows();
    }

    {
        // A generated song: a 112 BPM pulse in 4/4 over a held chord, two minutes long.
        const auto pulse = scratch.getFile().getChildFile ("pulse-112.wav");
        ok = ok && WavFiles::write (pulse, MusicSignals::pulse (2, 48000.0, 120.0, 112.0, 4), 48000.0);
        MainContentComponent content (scratch.getFile().getChildFile ("grid-settings"));
        content.setSize (1000, 512);
        content.openFile (pulse);
        auto& music = content.getMusic();
        MessageLoop::waitUntil ([&] { return music.isAnalysing() && music.getProgress() > 0.3; }, 60000);
        // The progress panel reads its bar on its timer.
        MessageLoop::waitUntil (
            [&]
            { return content.getOverview().getAnalysisProgress().getShownProgress() > 0.3 || ! music.isAnalysing(); });
        ok = ok && savePng (content, folder.getChildFile ("velmar-analysing.png"));

        MessageLoop::waitUntil ([&] { return music.getGrid().has_value(); }, 120000);
        auto& commands = content.getCommandManager();
        content.getOverview().setRange (48000 * 17, content.getPlayer().getLength());
        commands.invokeDirectly (GridPanel::loopFourBarsCommand, false);
        commands.invokeDirectly (GridPanel::snapCommand, false);
        setSlider (content, "Speed in percent of original. Use SHIFT to remove snapping", speedValueForPercent (80.0));
        content.getSpeed().getTempo().refresh();
        content.getOverview().getTimes().refresh();
        ok = ok && savePng (content, folder.getChildFile ("velmar-grid.png"));

        commands.invokeDirectly (OverviewPanel::zoomToRangeCommand, false);
        commands.invokeDirectly (OverviewPanel::zoomOutCommand, false);
        ok = ok && savePng (content, folder.getChildFile ("velmar-grid-zoomed.png"));
    }

    {
        // The pulse over its A minor chord, 12 cents flat: written at a rate 12 cents below the one
        // its samples were made at, so the player's resampling plays it that much lower.
        const auto flat = scratch.getFile().getChildFile ("pulse-flat.wav");
        ok = ok
             && WavFiles::write (flat, MusicSignals::pulse (2, 48000.0, 30.0, 112.0, 4),
                                 48000.0 * std::pow (2.0, -12.0 / 1200.0));
        MainContentComponent content (scratch.getFile().getChildFile ("key-settings"));
        content.setSize (1000, 512);
        content.openFile (flat);
        MessageLoop::waitUntil ([&] { return content.getMusic().getAnalysis().has_value(); }, 120000);
        auto& commands = content.getCommandManager();

        for (int step = 0; step < 3; ++step)
            commands.invokeDirectly (ConfigurationPanel::pitchUpCommand, false);

        commands.invokeDirectly (ConfigurationPanel::tuneToA440Command, false);
        content.getSpeed().getTempo().refresh();
        content.getConfigurations().getKey().refresh();
        ok = ok && savePng (content, folder.getChildFile ("velmar-key.png"));

        setSlider (content, "Speed in percent of original. Use SHIFT to remove snapping", speedValueForPercent (80.0));
        commands.invokeDirectly (SpeedPanel::varispeedCommand, false);
        content.getSpeed().getTempo().refresh();
        content.getConfigurations().getKey().refresh();
        ok = ok && savePng (content, folder.getChildFile ("velmar-varispeed.png"));
    }

    std::unique_ptr<juce::AlertWindow> alert (makeAlert());
    ok = ok && savePng (*alert, folder.getChildFile ("velmar-message-box.png"));
    alert = nullptr;

    std::cout << (ok ? "wrote " : "could not write all of ") << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
