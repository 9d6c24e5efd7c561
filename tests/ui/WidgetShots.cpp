// Renders each widget headless into PNG files, for a look by eye:
//     velmar_widget_shots <folder>
// writes sliders.png, waveform.png, waveform-empty.png and thumb.png (the grip artwork at six
// times its drawn size) there.

#include "RotSlider.h"
#include "SnapSlider.h"
#include "SpeedSliderScale.h"
#include "TimeSlider.h"
#include "VelmarLookAndFeel.h"
#include "Waveform.h"

#include "helpers/SavePng.h"
#include "helpers/TestSignals.h"

#include <BinaryData.h>

#include <iostream>

namespace
{
// The colours that the main window puts on its look and feel and the mix knob.
void applyMainWindowColours (VelmarLookAndFeel& lookAndFeel, RotSlider& mix)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colour (0xff87cefa));
    lookAndFeel.setColour (juce::Slider::trackColourId, juce::Colour (0xff202028));
    lookAndFeel.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff202028));
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff555555));
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff555555));
    // The fill colour goes on the knob rather than on the look and feel, so only the mix knob
    // takes it.
    mix.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff00ffff));
}

class SliderPanel : public juce::Component
{
public:
    SliderPanel()
    {
        applyMainWindowColours (lookAndFeel, mix);

        // The casts give the braced list one element type, since SnapSlider and TimeSlider differ;
        // each of the three linear sliders then gets the same range of -24 to 24 and the same text
        // box.
        for (auto* slider : { (juce::Slider*) &pitch, (juce::Slider*) &formant, (juce::Slider*) &speed })
        {
            slider->setRange (-24.0, 24.0);
            slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 16);
            addAndMakeVisible (*slider);
        }

        pitch.labelSet = formant.labelSet = 1;
        speed.setTextValueSuffix ("%");
        pitch.setValue (3.5);
        formant.setValue (-12.0);
        speed.setValue (-18.0);

        mix.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        mix.setRange (0.0, 1.0);
        mix.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 16);
        mix.setValue (0.5);
        addAndMakeVisible (mix);

        // The look and feel is set on the panel, and the children, which have none of their own,
        // take it from the panel.
        setLookAndFeel (&lookAndFeel);
        setSize (420, 200);
    }

    // Detaches the look and feel before the member that holds it is destroyed, so the panel holds
    // no pointer to a dead object.
    ~SliderPanel() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        // Three rows 56 high, placed every 62 pixels (10, 72, 134), so the last one ends at 190
        // inside the height of 200; the 80-pixel knob at y 60 is centred on 100, half the panel's
        // height.
        pitch.setBounds (10, 10, 300, 56);
        formant.setBounds (10, 72, 300, 56);
        speed.setBounds (10, 134, 300, 56);
        mix.setBounds (330, 60, 80, 80);
    }

private:
    VelmarLookAndFeel lookAndFeel;
    SnapSlider pitch, formant;
    TimeSlider speed { speedSliderScale() };
    RotSlider mix;
};

juce::AudioBuffer<float> demoWave()
{
    constexpr int channels = 2;
    constexpr double sampleRate = 44100.0;
    // Four seconds of stereo at 44100 Hz is 176400 frames, which comes back as 352800 interleaved
    // floats.
    const auto interleaved = TestSignals::musicLike (sampleRate, (int) sampleRate * 4, channels);

    juce::AudioBuffer<float> wave (channels, (int) interleaved.size() / channels);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < wave.getNumSamples(); ++i)
            wave.setSample (c, i, interleaved[(size_t) (i * channels + c)]);

    return wave;
}

juce::Image enlargedThumb()
{
    constexpr int scale = 6;
    // The image is 204 by 126 pixels. It starts cleared and is then filled with the window's grey,
    // so the artwork is seen on its usual background.
    juce::Image image (juce::Image::ARGB, 34 * scale, 21 * scale, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff555555));
    juce::Drawable::createFromImageData (BinaryData::SliderHoriThumb_svg, (size_t) BinaryData::SliderHoriThumb_svgSize)
        ->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmar_widget_shots <folder>\n";
        return 2;
    }

    // The framework must be initialised before any component or image is made, and it stays so
    // until main returns.
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    SliderPanel sliders;

    Waveform empty;
    empty.setSize (600, 160);
    // Called once by hand before the shot, since no message loop runs in this program.
    empty.timerCallback();

    Waveform loaded;
    loaded.setSize (600, 160);
    const auto wave = demoWave();
    loaded.buildOverview (wave, "demo.wav");
    // With 176400 frames the markers fall at 35280 and 141120, and the play position at 88200.
    loaded.setStartMarker (wave.getNumSamples() / 5);
    loaded.setEndMarker (wave.getNumSamples() * 4 / 5);
    loaded.setPlayPosition (wave.getNumSamples() / 2);
    loaded.timerCallback();

    // The && stops at the first failed write, so the later files are not attempted and the exit
    // code is 1.
    const auto ok = savePng (sliders, folder.getChildFile ("sliders.png"))
                    && savePng (empty, folder.getChildFile ("waveform-empty.png"))
                    && savePng (loaded, folder.getChildFile ("waveform.png"))
                    && savePng (enlargedThumb(), folder.getChildFile ("thumb.png"));

    std::cout << (ok ? "wrote " : "could not write to ") << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
