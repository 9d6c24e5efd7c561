#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <optional>

#include "Persistence.h"
#include "RenderTask.h"
#include "RotSlider.h"
#include "SnapSlider.h"
#include "TimeSlider.h"
#include "VelmarLookAndFeel.h"
#include "WaveToVelmar.h"
#include "Waveform.h"

// The main window's content: every control and display, the audio source that the device
// plays, the listener of its controls and of the adapter, a file drop target and a timer.
//
// Threads: everything runs on the message thread except getNextAudioBlock, which the
// device calls on the audio thread with the device manager's audio callback lock held.
// The message thread takes that lock around anything that rebuilds the adapter or moves
// its play range by mouse press, so the two threads never run the adapter at once.
//
// Its operations are spread over files by job: construction, painting, routing and timer
// in MainContentComponent.cpp, layout in MainContentLayout.cpp, the A/B configurations in
// Configurations.cpp, the audio settings windows in SettingsWindows.cpp, and the audio path,
// overview mouse handling and file loading in playback/.
class MainContentComponent final : public juce::AudioAppComponent,
                                   public juce::ChangeListener,
                                   public juce::Button::Listener,
                                   public juce::Slider::Listener,
                                   public juce::FileDragAndDropTarget,
                                   public juce::Timer
{
public:
    // The folder holds the saved device state and dialog folders; tests give their own.
    explicit MainContentComponent (juce::File settingsFolder = Persistence::defaultFolder());
    ~MainContentComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    // True when a reader could be made and the adapter took the wave. A refused load
    // leaves the previous wave in place (stopped, still playable).
    bool loadAudioFile (const juce::String& path);

    void stopPlayback();
    void showAudioSettings();
    void closeSettingsWindows();

    // The actions behind the "stream output" and "save output" dialogs. Each returns false when
    // it did nothing: no wave loaded, the output file already taken, or a file that cannot be
    // created (the user is told which one).
    bool startStream (const juce::File& file);
    bool renderToFile (const juce::File& file);

    const WaveToVelmar& getAdapter() const noexcept { return adapter; }
    const Waveform& getWaveform() const noexcept { return waveform; }
    int getNumOpenSettingsWindows() const;

private:
    struct Configuration
    {
        double pitch = 0.0;
        double formant = 0.0;
    };

    void addToButtonRow (juce::Component&);
    void setUpControls();
    void setUpColours();
    void setUpShortcuts();
    void setUpTooltips();
    void addChildrenInOrder();

    void handlePlayButton();
    void openFileFromChooser();
    juce::Result tryLoadAudioFile (const juce::String& path);
    double sampleRateForLoading (const juce::AudioFormatReader&) const;
    void showLoadError (const juce::String& reason);

    enum class StreamState
    {
        waiting,
        recording
    };

    void streamButtonClicked();
    void saveOutputClicked();
    std::unique_ptr<juce::FileChooser> makeSaveChooser() const;
    void showStreamState (StreamState);
    void stopStream();
    void showSaveError (const juce::File&);

    void handleOverviewPress (const juce::MouseEvent&, bool isDrag);
    static juce::File fileForPath (const juce::String&);

    void setUpConfigurations();
    void selectConfigurationFromButtons();
    void naturaliseClicked();
    void resetClicked();

    juce::TextButton openButton { "open" };
    juce::TextButton playButton { "play" };
    juce::TextButton pauseButton { "||" };
    juce::TextButton settingsButton { "settings" };
    juce::TextButton streamButton { "stream output" };
    juce::TextButton loopButton { "loop" };
    juce::TextButton naturaliseButton { "naturalise formants" };
    juce::TextButton freezeButton { "freeze" };
    juce::TextButton resetButton { "reset" };
    juce::TextButton aButton { "A" };
    juce::TextButton bButton { "B" };
    juce::TextButton saveOutputButton { "save output" };

    RotSlider mixSlider;
    SnapSlider pitchSlider;
    SnapSlider formantSlider;
    TimeSlider speedSlider;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::AudioFormatManager formatManager;
    WaveToVelmar adapter;

    // Rate of the last prepareToPlay; empty until a device has started.
    std::optional<double> deviceSampleRate;
    // Rate the wave was decoded at: the device's, or the file's own before any device started.
    double waveSampleRate = 0.0;

    juce::Array<juce::Component::SafePointer<juce::Component>> settingsWindows;
    Persistence persistence;
    juce::PropertySet properties;
    MyTask renderTask;
    std::unique_ptr<juce::FileChooser> openChooser, saveChooser;
    juce::String fileName;
    Waveform waveform;
    juce::String currentFilePath;
    VelmarLookAndFeel appLookAndFeel;
    juce::Label pitchLabel, speedLabel, formantLabel;

    // Set while an offline render owns the adapter; the audio thread then leaves it alone.
    std::atomic<bool> renderBusy { false };

    // The file of a live stream or a render; written by the audio or render thread, opened and
    // closed by the message thread.
    StreamOutput streamOutput;

    juce::FlexBox buttonRow;
    int pauseFlashCount = 0;
    std::array<Configuration, 2> configs;
    int selectedConfig = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
