#include "ConfigurationPanel.h"
#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

// The two pitch-and-formant configurations behind the A/B buttons, the naturalise coupling
// and the reset button, checked against what the adapter ends up holding.

class ConfigurationsTest : public ContentFixture
{
protected:
    struct Sounding
    {
        float pitchA, formantA, pitchB, formantB;
    };

    Sounding sounding() const
    {
        const auto& player = content->getPlayer();
        return { player.getPitch (0), player.getFormant (0), player.getPitch (1), player.getFormant (1) };
    }

    void expectSounding (Sounding expected) const
    {
        const auto actual = sounding();
        EXPECT_FLOAT_EQ (actual.pitchA, expected.pitchA);
        EXPECT_FLOAT_EQ (actual.formantA, expected.formantA);
        EXPECT_FLOAT_EQ (actual.pitchB, expected.pitchB);
        EXPECT_FLOAT_EQ (actual.formantB, expected.formantB);
    }

    void expectSliders (double pitch, double formant)
    {
        EXPECT_DOUBLE_EQ (pitchSlider().getValue(), pitch);
        EXPECT_DOUBLE_EQ (formantSlider().getValue(), formant);
    }
};

TEST_F (ConfigurationsTest, EachConfigurationKeepsItsOwnValuesAcrossSelections)
{
    moveSlider (pitchSlider(), 5.0);
    moveSlider (formantSlider(), -3.0);

    click (bButton());
    EXPECT_FALSE (aButton().getToggleState()) << "A and B are a radio pair";
    expectSliders (0.0, 0.0);

    click (aButton());
    expectSliders (5.0, -3.0);
    expectSounding ({ 5.0f, -3.0f, 0.0f, 0.0f });
}

TEST_F (ConfigurationsTest, SliderMovesReachOnlyTheSelectedConfiguration)
{
    moveSlider (formantSlider(), 2.0);
    click (bButton());
    moveSlider (formantSlider(), -4.0);
    moveSlider (pitchSlider(), 3.0);

    expectSounding ({ 0.0f, 2.0f, 3.0f, -4.0f });

    // Clicking the selected configuration again reloads its own values: nothing changes.
    click (bButton());
    expectSliders (3.0, -4.0);
    expectSounding ({ 0.0f, 2.0f, 3.0f, -4.0f });
}

TEST_F (ConfigurationsTest, SpeedAndMixAreSharedByBothConfigurations)
{
    moveSlider (speedSlider(), 7.0);
    moveSlider (mixSlider(), 0.25);
    click (bButton());

    EXPECT_DOUBLE_EQ (speedSlider().getValue(), 7.0);
    EXPECT_DOUBLE_EQ (mixSlider().getValue(), 0.25);
    EXPECT_FLOAT_EQ (content->getPlayer().getSpeedControl(), 7.0f);
    EXPECT_FLOAT_EQ (content->getPlayer().getMix(), 0.25f);
}

TEST_F (ConfigurationsTest, NaturaliseHoldsTheFormantAtMinusThePitchOfTheSelectedConfiguration)
{
    moveSlider (formantSlider(), 1.0);
    click (bButton());
    moveSlider (pitchSlider(), 4.0);

    click (naturaliseButton());
    EXPECT_DOUBLE_EQ (formantSlider().getValue(), -4.0) << "turning it on couples at once";

    moveSlider (pitchSlider(), 7.0);
    expectSliders (7.0, -7.0);
    expectSounding ({ 0.0f, 1.0f, 7.0f, -7.0f });

    click (naturaliseButton());
    moveSlider (pitchSlider(), 2.0);
    expectSliders (2.0, -7.0);
}

TEST_F (ConfigurationsTest, NaturaliseAtPitchZeroShowsAPlainZeroFormant)
{
    moveSlider (formantSlider(), 3.0);
    click (naturaliseButton());
    EXPECT_EQ (formantSlider().getValue(), 0.0);

    // The box shows what the slider makes of its value; minus the pitch 0 is -0.0.
    juce::Label* box = nullptr;
    for (auto* child : formantSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "0.000");
}

TEST_F (ConfigurationsTest, ResetReturnsSlidersConfigurationsAndRangeToTheirStart)
{
    const auto file = ToneFiles::write (temp / "tone.wav", 1, 48000.0, { { 480.0, 1.0 } });
    ASSERT_TRUE (loadFile (file));
    const auto length = content->getPlayer().getLength();
    ASSERT_GT (length, 0);

    moveSlider (pitchSlider(), 2.0);
    moveSlider (formantSlider(), 3.0);
    click (bButton());
    moveSlider (pitchSlider(), -5.0);
    moveSlider (formantSlider(), 6.0);
    moveSlider (speedSlider(), 4.0);
    moveSlider (mixSlider(), 0.75);

    // Narrow the play range on the overview: a press sets the start, a right press the end.
    const auto width = (float) waveform().getWidth();
    pressOverview (width / 4, 100.0f);
    pressOverview (width / 2, 100.0f, juce::ModifierKeys::rightButtonModifier);
    ASSERT_GT (content->getPlayer().getRangeStart(), 0);
    ASSERT_LT (content->getPlayer().getRangeEnd(), length);

    click (resetButton());

    EXPECT_TRUE (aButton().getToggleState());
    EXPECT_FALSE (bButton().getToggleState());
    for (auto* slider : { &pitchSlider(), &formantSlider(), &speedSlider(), &mixSlider() })
        EXPECT_EQ (slider->getValue(), 0.0);

    // Both configurations are silenced in the adapter, not only the one that was selected.
    expectSounding ({ 0.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (content->getPlayer().getSpeedControl(), 0.0f);
    EXPECT_EQ (content->getPlayer().getMix(), 0.0f);

    EXPECT_EQ (content->getPlayer().getRangeStart(), 0);
    EXPECT_EQ (content->getPlayer().getRangeEnd(), length);
    EXPECT_EQ (waveform().getStartPixel(), 0);
    EXPECT_EQ (waveform().getEndPixel(), waveform().getWidth()) << "no shaded region is left";

    // B starts from zero again too.
    click (bButton());
    expectSliders (0.0, 0.0);
}

// A file without a stereo image says so beside the part as soon as a part is chosen, and plays
// the whole file meanwhile; a stereo file says nothing.
TEST_F (ConfigurationsTest, APartOnAFileWithoutAStereoImageSaysWhy)
{
    const auto noVoice = [this]
    { ASSERT_TRUE (content->getCommandManager().invokeDirectly (ConfigurationPanel::noVoiceCommand, false)); };
    const auto notice = [this] (const juce::String& text) { return label (text).isVisible(); };

    ASSERT_TRUE (loadFile (ToneFiles::write (temp / "mono.wav", 1, 48000.0, { { 480.0, 1.0 } })));
    noVoice();
    EXPECT_TRUE (notice ("one channel: no stereo image to pick a part from"));

    ASSERT_TRUE (loadFile (ToneFiles::write (temp / "twin.wav", 2, 48000.0, { { 480.0, 1.0 } })));
    EXPECT_TRUE (notice ("both channels are the same: no stereo image to pick a part from"));
    EXPECT_TRUE (content->getPlayer().getMissingImageReason().isNotEmpty());
}
