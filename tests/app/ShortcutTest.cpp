#include "KeyboardFixture.h"

#include <map>

// Keyboard shortcuts pressed through the X server (KeyboardFixture).

namespace
{
struct ClickCounter final : juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override { ++clicks[b]; }
    int total() const
    {
        int sum = 0;
        for (auto& [button, count] : clicks)
            sum += count;
        return sum;
    }

    std::map<juce::Button*, int> clicks;
};
}

class ShortcutTest : public KeyboardFixture
{
protected:
    void SetUp() override
    {
        KeyboardFixture::SetUp();

        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->addListener (&counter);
    }

    void TearDown() override
    {
        for (auto* child : content->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->removeListener (&counter);

        KeyboardFixture::TearDown();
    }

    ClickCounter counter;
};

TEST_F (ShortcutTest, EachKeyClicksItsButtonOnce)
{
    loadTone();

    const std::pair<KeySym, juce::Button*> keys[] = {
        { XK_o, &openButton() },     { XK_space, &playButton() }, { XK_p, &pauseButton() },
        { XK_a, &settingsButton() }, { XK_f, &freezeButton() },   { XK_n, &naturaliseButton() },
        { XK_s, &streamButton() },   { XK_r, &resetButton() },    { XK_l, &loopButton() },
    };

    for (auto [key, button] : keys)
    {
        counter.clicks.clear();
        pressKey (key);
        EXPECT_EQ (counter.clicks[button], 1) << XKeysymToString (key);
        EXPECT_EQ (counter.total(), 1) << XKeysymToString (key) << " clicked another button too";
    }
}

TEST_F (ShortcutTest, ToggleKeysFlipTheirButtonsAndReachTheAdapter)
{
    pressKey (XK_f);
    EXPECT_TRUE (freezeButton().getToggleState());
    EXPECT_TRUE (content->getAdapter().freeze.load());

    pressKey (XK_l);
    EXPECT_FALSE (loopButton().getToggleState());
    EXPECT_FALSE (content->getAdapter().loop.load());

    pressKey (XK_l);
    EXPECT_TRUE (content->getAdapter().loop.load());
}

TEST_F (ShortcutTest, KeysWithModifiersDoNothing)
{
    loadTone();

    const std::pair<KeySym, KeySym> chords[] = {
        { XK_o, XK_Shift_L },     { XK_l, XK_Control_L }, { XK_f, XK_Alt_L },
        { XK_space, XK_Shift_L }, { XK_r, XK_Control_L },
    };

    for (auto [key, modifier] : chords)
        pressKey (key, { modifier });

    EXPECT_EQ (counter.total(), 0);
    EXPECT_TRUE (loopButton().getToggleState());
    EXPECT_EQ (content->getAdapter().state.load(), WaveToVelmar::stopped);
}

TEST_F (ShortcutTest, KeysOfButtonsThatNeedAFileDoNothingBeforeOneIsLoaded)
{
    for (auto key : { XK_space, XK_p, XK_s })
        pressKey (key);

    EXPECT_EQ (counter.total(), 0);
    EXPECT_FALSE (pauseButton().getToggleState());
    EXPECT_EQ (content->getAdapter().state.load(), WaveToVelmar::stopped);
}

TEST_F (ShortcutTest, TheAKeyOpensTheSettingsNotConfigurationA)
{
    click (bButton());
    counter.clicks.clear();

    sendKey (XK_a, true);
    sendKey (XK_a, false);

    EXPECT_TRUE (pumpUntil ([this] { return content->getNumOpenSettingsWindows() == 1; }, 1000));
    EXPECT_TRUE (bButton().getToggleState());
    EXPECT_EQ (counter.clicks[&aButton()], 0);
}
