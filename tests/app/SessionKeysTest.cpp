/*
 * Presses the loop and marker keys through the X server by way of KeyboardFixture, on a 2 s mono
 * tone at 48000 Hz, which is 96000 samples. Two loops are added before each test. A number key
 * selects a loop by its place in the list, with no effect past the last one. M adds a marker at
 * the range start. Any modifier held disables these keys.
 */
#include "KeyboardFixture.h"

// The keys of named loops and markers, pressed through the X server: 1 to 9 play the loops in the
// order of the list, M adds a marker at the play position.

class SessionKeysTest : public KeyboardFixture
{
protected:
    void SetUp() override
    {
        KeyboardFixture::SetUp();
        const auto file = ToneFiles::write (temp / "song.wav", 1, 48000.0, { { 480.0, 2.0 } });
        // Loops are given in seconds; at 48000 Hz, loop 1 covers samples 12000 to 24000 and loop 2
        // covers samples 48000 to 72000.
        ASSERT_TRUE (loadFile (file));

        // Loop 1 over 0.25 ... 0.5 s, loop 2 over 1 ... 1.5 s.
        content->getPractice().editSession ("edit",
                                            [] (Session& s)
                                            {
            s.addLoop ({ 0.25, 0.5 });
            s.addLoop ({ 1.0, 1.5 });
        });
    }

    juce::int64 rangeStart() const { return content->getPlayer().getRangeStart(); }
    juce::int64 rangeEnd() const { return content->getPlayer().getRangeEnd(); }
};

TEST_F (SessionKeysTest, NumberKeysPlayTheLoopsInOrder)
{
    pressKey (XK_2);
    EXPECT_EQ (rangeStart(), 48000);
    EXPECT_EQ (rangeEnd(), 72000);
    EXPECT_EQ (waveform().getStartMarker(), 48000);

    pressKey (XK_1);
    EXPECT_EQ (rangeStart(), 12000);
    EXPECT_EQ (rangeEnd(), 24000);

    pressKey (XK_3);
    // With only two loops, key 3 leaves the range as loop 1 set it.
    EXPECT_EQ (rangeStart(), 12000) << "there is no third loop";

    // While playing, the key starts the loop at once.
    openSilentDevice();
    click (playButton());
    ASSERT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
    pressKey (XK_2);
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
    EXPECT_EQ (rangeStart(), 48000);
    EXPECT_EQ (rangeEnd(), 72000);
    // A loop chosen while playing moves the read position to its start, 48000, and playback goes
    // on.
    EXPECT_EQ (content->getPlayer().getReadPosition(), 48000);
    EXPECT_EQ (playButton().getButtonText(), "stop");
}

TEST_F (SessionKeysTest, MAddsAMarkerWhereThePlayRangeStartsWhileStopped)
{
    pressKey (XK_2);
    pressKey (XK_m);
    pressKey (XK_m);

    const auto& markers = content->getPractice().getSessions().get().markers;
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (markers[0].name, "Marker 1");
    EXPECT_EQ (markers[1].name, "Marker 2");
    // Key 2 put the range start at 48000, which is 1.0 s; both presses of M add a marker there,
    // each with the next number in its name.
    EXPECT_EQ (markers[0].position, 1.0);
    EXPECT_EQ (content->getOverview().getOverlay().getMarks().ticks.size(), 2u);
}

TEST_F (SessionKeysTest, WithModifiersTheKeysDoNothing)
{
    pressKey (XK_2, { XK_Shift_L });
    pressKey (XK_1, { XK_Control_L });
    pressKey (XK_m, { XK_Alt_L });

    EXPECT_EQ (rangeStart(), 0);
    // The range is still the whole file, samples 0 to 96000.
    EXPECT_EQ (rangeEnd(), 96000);
    EXPECT_TRUE (content->getPractice().getSessions().get().markers.empty());
}
