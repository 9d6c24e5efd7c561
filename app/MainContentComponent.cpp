#include "MainContentComponent.h"

#include "AppLook.h"
#include "Palette.h"

namespace
{
const juce::Colour lightGrey { 0xffd3d3d3 };
const juce::Colour labelBlue { 0xff64c8e0 };

constexpr int pauseFlashPeriodMs = 300;
constexpr int tooltipDelayMs = 1000;
}

MainContentComponent::MainContentComponent (juce::File settingsFolder)
    : persistence (std::move (settingsFolder)),
      loadProgress ([this] { return player.getLoadProgress(); }, [this] { player.cancelLoad(); })
{
    setSize (1000, 512);
    setAudioChannels (0, 2, persistence.loadDeviceSettings().get());

    AppLook::applyColours (appLookAndFeel);
    setUpControls();
    setUpConfigurations();

    pitchSlider.labelSet = 1;
    formantSlider.labelSet = 1;
    speedSlider.labelSet = 0;

    addChildrenInOrder();
    setUpPractice();

    buttonRow.flexDirection = juce::FlexBox::Direction::row;
    buttonRow.flexWrap = juce::FlexBox::Wrap::wrap;
    buttonRow.alignContent = juce::FlexBox::AlignContent::stretch;
    buttonRow.alignItems = juce::FlexBox::AlignItems::stretch;
    buttonRow.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    setUpTooltips();

    player.addListener (this);
    startTimer (pauseFlashPeriodMs);
    persistence.loadProperties (properties);
    setLookAndFeel (&appLookAndFeel);
    resized();
}

MainContentComponent::~MainContentComponent()
{
    sessions.store();
    shutdownAudio();
    renderProgress = nullptr;
    setLookAndFeel (nullptr);
    stopStream();

    for (auto* button : { &playButton, &openButton, &loopButton, &streamButton, &saveOutputButton, &freezeButton })
        button->removeListener (this);

    for (auto* slider : std::initializer_list<juce::Slider*> { &pitchSlider, &formantSlider, &speedSlider })
        slider->removeListener (this);

    tooltipWindow = nullptr;
    closeSettingsWindows();
    stopTimer();
    persistence.saveProperties (properties);
    player.removeListener (this);
}

void MainContentComponent::setUpControls()
{
    for (auto* toggle : { &loopButton, &naturaliseButton, &freezeButton })
        toggle->setClickingTogglesState (true);

    for (auto [label, text] :
         { std::pair { &pitchLabel, "pitch" }, { &speedLabel, "speed" }, { &formantLabel, "formant" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, labelBlue);
        label->setJustificationType (juce::Justification::centredRight);
        // How far a name may be squeezed in a narrow window before the layout hides it.
        label->setMinimumHorizontalScale (0.7f);
    }

    for (auto* needsWave : { &playButton, &pauseButton, &saveOutputButton, &streamButton })
        needsWave->setEnabled (false);

    mixSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixSlider.setRange (0.0, 1.0);
    mixSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 16);
    mixSlider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff00ffff));
    mixSlider.setSliderSnapsToMousePosition (false);

    playButton.setClickingTogglesState (true);
    playButton.setColour (juce::TextButton::buttonColourId, Palette::playOff);
    playButton.setColour (juce::TextButton::textColourOnId, lightGrey);
    playButton.setColour (juce::TextButton::buttonOnColourId, Palette::playOn);
    pauseButton.setClickingTogglesState (true);
    pauseButton.setColour (juce::TextButton::buttonOnColourId, Palette::pauseFlashOdd);

    setUpShortcuts();

    for (auto* button : { &openButton, &playButton, &pauseButton, &settingsButton, &streamButton, &loopButton,
                          &naturaliseButton, &freezeButton, &resetButton, &aButton, &bButton, &saveOutputButton })
        button->addListener (this);

    for (auto* slider : std::initializer_list<juce::Slider*> { &mixSlider, &pitchSlider, &formantSlider, &speedSlider })
        slider->addListener (this);

    for (auto* slider : std::initializer_list<juce::Slider*> { &pitchSlider, &formantSlider, &speedSlider })
    {
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 16);
        slider->setSliderSnapsToMousePosition (true);
        slider->setRange (-24.0, 24.0);
        slider->setValue (0.0, juce::dontSendNotification);
    }

    speedSlider.setTextValueSuffix ("%");
    // Wide enough for "-100.000%" with room on both sides; at the others' width it touched the
    // box's edges.
    speedSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 16);
    speedSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffb0c4de));

    freezeButton.setToggleState (false, juce::sendNotificationSync);
    loopButton.setToggleState (true, juce::sendNotificationSync);
    naturaliseButton.setToggleState (false, juce::sendNotificationSync);
}

void MainContentComponent::setUpShortcuts()
{
    const std::pair<juce::Button*, int> shortcuts[] = {
        { &openButton, 'o' },   { &playButton, juce::KeyPress::spaceKey },
        { &pauseButton, 'p' },  { &settingsButton, 'a' },
        { &freezeButton, 'f' }, { &naturaliseButton, 'n' },
        { &streamButton, 's' }, { &resetButton, 'r' },
        { &loopButton, 'l' },
    };

    for (auto [button, key] : shortcuts)
        button->addShortcut (juce::KeyPress (key));
}

void MainContentComponent::addChildrenInOrder()
{
    const std::pair<juce::Component*, int> rowButtons[] = {
        { &openButton, 60 }, { &playButton, 88 },        { &pauseButton, 40 },  { &settingsButton, 80 },
        { &loopButton, 60 }, { &naturaliseButton, 100 }, { &freezeButton, 60 }, { &resetButton, 60 },
    };

    for (auto [button, width] : rowButtons)
    {
        button->setSize (width, 24);
        addToButtonRow (*button);
    }

    // Later children lie above earlier ones: each slider must sit above its label to get
    // the mouse where they overlap.
    for (auto* child : std::initializer_list<juce::Component*> { &speedLabel, &formantLabel, &pitchLabel, &pitchSlider,
                                                                 &formantSlider, &speedSlider, &saveOutputButton,
                                                                 &streamButton, &waveform })
        addAndMakeVisible (child);

    // Over the overview while a file loads, hidden otherwise.
    addChildComponent (loadProgress);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    for (auto* child : std::initializer_list<juce::Component*> { &mixSlider, &aButton, &bButton })
        addAndMakeVisible (child);
}

void MainContentComponent::setUpTooltips()
{
    openButton.setTooltip ("Open an audio file [O]");
    playButton.setTooltip ("Play toggle [SPACE]");
    pauseButton.setTooltip ("Pause playback [P]");
    settingsButton.setTooltip ("Audio settings window [A]");
    loopButton.setTooltip ("Loop the sample [L]");
    naturaliseButton.setTooltip ("Slide the formants to counter the pitch to help naturalise speech more closely. [N]");
    freezeButton.setTooltip ("Freeze the playback and loop the moment in time [F]");
    resetButton.setTooltip ("Reset all [R]");
    streamButton.setTooltip ("Stream the real-time output as a WAV [S]");
    saveOutputButton.setTooltip ("Save the current output as a WAV file");
    aButton.setTooltip ("Select 'A' configuration");
    bButton.setTooltip ("Select 'B' configuration");
    mixSlider.setTooltip ("Mix A to B amount");
    pitchSlider.setTooltip ("Pitch shift in semi-tones. Use SHIFT to remove snapping");
    formantSlider.setTooltip ("Formant shift in semi-tones. Use SHIFT to remove snapping");
    speedSlider.setTooltip ("Speed in percent of original. Use SHIFT to remove snapping");
}

void MainContentComponent::addToButtonRow (juce::Component& c)
{
    buttonRow.items.add (juce::FlexItem ((float) c.getWidth(), (float) c.getHeight(), c)
                             .withMargin (5.0f)
                             .withFlex (0.0f, 1.0f)
                             .withAlignSelf (juce::FlexItem::AlignSelf::stretch));
    addAndMakeVisible (c);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const auto gradientTop = height - juce::jmin (height, 200.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c465a), 0.0f, gradientTop, juce::Colour (0xff000010),
                                             0.0f, gradientTop + 232.0f, false));
    g.fillAll();
}

void MainContentComponent::buttonClicked (juce::Button* b)
{
    if (b == &openButton)
        openFileFromChooser();
    else if (b == &playButton)
        handlePlayButton();
    else if (b == &loopButton)
        player.setLooping (loopButton.getToggleState());
    else if (b == &settingsButton)
        showAudioSettings();
    else if (b == &naturaliseButton)
        naturaliseClicked();
    else if (b == &resetButton)
        resetClicked();
    else if (b == &streamButton)
        streamButtonClicked();
    else if (b == &saveOutputButton)
        saveOutputClicked();
    else if (b == &freezeButton)
        player.setFreeze (freezeButton.getToggleState());
    else if (b == &pauseButton)
        player.setPaused (pauseButton.getToggleState());
    else if (b == &aButton || b == &bButton)
        selectConfigurationFromButtons();
}

void MainContentComponent::timerCallback()
{
    if (! pauseButton.getToggleState())
        return;

    ++pauseFlashCount;
    pauseButton.setColour (juce::TextButton::buttonOnColourId,
                           (pauseFlashCount % 2 != 0) ? Palette::pauseFlashOdd : Palette::pauseFlashEven);
}
