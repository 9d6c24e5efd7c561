#include "ContentFixture.h"

#include "VelmarLookAndFeel.h"

// Where every control lands, at the first size of the window and at any smaller size.

class LayoutTest : public ContentFixture
{
protected:
    void layOut (int width, int height) { content->setSize (width, height); }
};

TEST_F (LayoutTest, EveryControlSitsWhereItBelongsAtTheFirstSize)
{
    ASSERT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 1000, 512));

    // The row buttons: 5-pixel margins inside the row area (4, 456, 664, 48), one line,
    // stretched to the line's height; the transport's on the left, naturalise and reset in the
    // row's right 180 pixels. The mix knob has its name above it.
    const std::tuple<const char*, juce::Component*, juce::Rectangle<int>> expected[] = {
        { "waveform", &waveform(), { 4, 4, 992, 214 } },
        { "pitchSlider", &pitchSlider(), { 0, 236, 1000, 43 } },
        { "pitchLabel", &label ("pitch"), { 330, 244, 120, 55 } },
        { "formantSlider", &formantSlider(), { 0, 291, 1000, 43 } },
        { "formantLabel", &label ("formant"), { 330, 299, 120, 55 } },
        { "speedSlider", &speedSlider(), { 0, 346, 1000, 43 } },
        { "speedLabel", &label ("speed"), { 330, 354, 120, 55 } },
        { "aButton", &aButton(), { 748, 429, 30, 36 } },
        { "bButton", &bButton(), { 748, 465, 30, 35 } },
        { "mixSlider", &mixSlider(), { 778, 443, 70, 57 } },
        { "saveOutputButton", &saveButton(), { 848, 448, 136, 24 } },
        { "streamButton", &streamButton(), { 848, 476, 136, 24 } },
        { "openButton", &openButton(), { 9, 461, 60, 38 } },
        { "playButton", &playButton(), { 79, 461, 88, 38 } },
        { "pauseButton", &pauseButton(), { 177, 461, 40, 38 } },
        { "settingsButton", &settingsButton(), { 227, 461, 80, 38 } },
        { "loopButton", &loopButton(), { 317, 461, 60, 38 } },
        { "naturaliseButton", &naturaliseButton(), { 493, 461, 100, 38 } },
        { "freezeButton", &freezeButton(), { 387, 461, 60, 38 } },
        { "resetButton", &resetButton(), { 603, 461, 60, 38 } },
    };

    for (auto& [name, component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << name;
}

TEST_F (LayoutTest, NoSizeDownToNothingGivesANegativeBound)
{
    // Steps that are prime to the layout's constants reach every regime (the 290-pixel
    // control area, the 55-pixel rows, the thirds of the lower area), plus the exact edges.
    std::vector<int> widths, heights;
    for (int w = 0; w <= 1000; w += 13)
        widths.push_back (w);
    for (int h = 0; h <= 512; h += 7)
        heights.push_back (h);
    for (int edge : { 1, 2, 3, 4, 5, 8, 9, 80, 339, 340, 341 })
        widths.push_back (edge);
    for (int edge : { 1, 4, 8, 16, 180, 181, 259, 260, 261, 268, 269, 289, 290, 291, 298, 299 })
        heights.push_back (edge);

    for (auto w : widths)
    {
        for (auto h : heights)
        {
            layOut (w, h);

            // The panels and the controls in them.
            for (auto* panel : content->getChildren())
            {
                for (auto* child : panel->getChildren())
                {
                    const auto b = child->getBounds();
                    ASSERT_TRUE (b.getX() >= 0 && b.getY() >= 0 && b.getWidth() >= 0 && b.getHeight() >= 0)
                        << "at " << w << " x " << h << ": " << child->getName() << " " << b.toString();
                }
            }
        }
    }
}

TEST_F (LayoutTest, AShrinkingHeightEmptiesTheOverviewThenTheLowerAreaThenTheRowsFromTheBottom)
{
    struct Row
    {
        int height, overview, pitch, formant, speed, mix;
    };

    // Control area = min (H, 290) less 16 of padding; the rows take 55 each from the top,
    // each slider 12 less than its row, and the part row 30; the lower area gets the rest less
    // 8, of which the mix knob's name takes 14.
    const Row rows[] = {
        { 512, 214, 43, 43, 43, 57 }, { 299, 1, 43, 43, 43, 57 }, { 298, 0, 43, 43, 43, 57 },
        { 290, 0, 43, 43, 43, 57 },   { 260, 0, 43, 43, 43, 27 }, { 200, 0, 43, 43, 43, 0 },
        { 181, 0, 43, 43, 43, 0 },    { 150, 0, 43, 43, 12, 0 },  { 100, 0, 43, 17, 0, 0 },
        { 40, 0, 12, 0, 0, 0 },       { 0, 0, 0, 0, 0, 0 },
    };

    for (auto& row : rows)
    {
        layOut (1000, row.height);
        EXPECT_EQ (waveform().getHeight(), row.overview) << "height " << row.height;
        EXPECT_EQ (pitchSlider().getHeight(), row.pitch) << "height " << row.height;
        EXPECT_EQ (formantSlider().getHeight(), row.formant) << "height " << row.height;
        EXPECT_EQ (speedSlider().getHeight(), row.speed) << "height " << row.height;
        EXPECT_EQ (mixSlider().getHeight(), row.mix) << "height " << row.height;
    }
}

TEST_F (LayoutTest, ANarrowingRightBlockGivesUpTheRecordingButtonsFirstAndTheEmptyStripLast)
{
    struct Column
    {
        int width, recording, mix, ab;
    };

    // The right block is a third of (W - 4): 80 empty, 30 for A/B, 70 for the knob, then
    // the recording buttons, less 16 at the right edge.
    const Column columns[] = {
        { 1000, 136, 70, 30 }, { 622, 10, 70, 30 }, { 574, 0, 70, 30 }, { 454, 0, 40, 30 },
        { 334, 0, 0, 30 },     { 304, 0, 0, 20 },   { 154, 0, 0, 0 },   { 0, 0, 0, 0 },
    };

    for (auto& column : columns)
    {
        layOut (column.width, 512);
        EXPECT_EQ (streamButton().getWidth(), column.recording) << "width " << column.width;
        EXPECT_EQ (saveButton().getWidth(), column.recording) << "width " << column.width;
        EXPECT_EQ (mixSlider().getWidth(), column.mix) << "width " << column.width;
        EXPECT_EQ (aButton().getWidth(), column.ab) << "width " << column.width;
        EXPECT_EQ (bButton().getWidth(), column.ab) << "width " << column.width;
    }
}

TEST_F (LayoutTest, RowNamesNeverCoverTheNumbersUnderTheTicks)
{
    const std::pair<const char*, juce::Slider*> rows[] = { { "pitch", &pitchSlider() },
                                                           { "formant", &formantSlider() },
                                                           { "speed", &speedSlider() } };

    for (int width : { 1000, 800, 640, 520, 480, 440, 400, 360, 340, 320, 300, 280, 250, 200, 120, 60, 0 })
    {
        layOut (width, 512);

        for (auto [text, slider] : rows)
        {
            auto& name = label (text);

            if (! name.isVisible())
            {
                // Hidden only when there is truly no room.
                EXPECT_LT (width, 520) << text << " hidden at width " << width;
                continue;
            }

            // The text as the label draws it: right-aligned inside its border, squeezed to the
            // box when wider, but no further than the label allows.
            const auto area = name.getBorderSize().subtractedFrom (name.getBounds()).toFloat();
            const auto fullWidth = name.getFont().getStringWidthFloat (name.getText());
            const auto drawnWidth = juce::jmin (fullWidth, area.getWidth());
            EXPECT_GE (drawnWidth, fullWidth * name.getMinimumHorizontalScale()) << text << " at width " << width;
            const juce::Range<float> drawn (area.getRight() - drawnWidth, area.getRight());

            // The value box, centred under the track on the same line.
            const auto boxLeft = (float) slider->getX() + (float) (slider->getWidth() - slider->getTextBoxWidth()) * 0.5f;
            EXPECT_FALSE (drawn.intersects ({ boxLeft, boxLeft + (float) slider->getTextBoxWidth() }))
                << text << " covers its value box at width " << width;

            // The labelled ticks under the groove: both ends and the quarters (the middle tick's
            // number stands over the groove, beside the tick's top).
            for (double value : { -24.0, -12.0, 12.0, 24.0 })
            {
                const auto x = (float) slider->getX() + slider->getPositionOfValue (value);
                const juce::Range<float> number (x - VelmarLookAndFeel::scaleLabelWidth * 0.5f,
                                                 x + VelmarLookAndFeel::scaleLabelWidth * 0.5f);
                EXPECT_FALSE (drawn.intersects (number)) << text << " [" << drawn.getStart() << ", " << drawn.getEnd()
                                                         << "] covers the number at " << x << " at width " << width;
            }
        }
    }
}

// Whether a label shows its whole text: squeezed to its box when wider, but no further than the
// label allows (further, the framework cuts it to "...").
bool readsWhole (const juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    const auto squeeze = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                  : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    return label.getFont().getStringWidthFloat (label.getText()) * squeeze <= area.getWidth();
}

TEST_F (LayoutTest, TheTrainersNamesAndLongestValuesReadWholeInThePracticeWindowAtItsSmallest)
{
    content->getPractice().showPractice();
    auto* window = content->getPractice().getPracticeWindow();
    ASSERT_NE (window, nullptr);
    const auto* limits = window->getConstrainer();
    window->setSize (limits->getMinimumWidth(), limits->getMinimumHeight());

    auto& trainer = window->getPanel().getTrainer();
    int fieldsSeen = 0;

    for (auto* child : trainer.getChildren())
    {
        auto* slider = dynamic_cast<juce::Slider*> (child);
        if (slider == nullptr)
            continue;

        ++fieldsSeen;
        slider->setValue (slider->getMaximum(), juce::sendNotificationSync);

        for (auto* part : slider->getChildren())
        {
            if (auto* value = dynamic_cast<juce::Label*> (part))
            {
                EXPECT_TRUE (readsWhole (*value)) << value->getText() << " in a box " << value->getWidth() << " wide";
            }
        }
    }

    for (auto* child : trainer.getChildren())
    {
        if (auto* name = dynamic_cast<juce::Label*> (child); name != nullptr && name->getText().isNotEmpty())
        {
            EXPECT_TRUE (readsWhole (*name)) << name->getText() << " in a box " << name->getWidth() << " wide";
        }
    }

    EXPECT_EQ (fieldsSeen, 7);
}
