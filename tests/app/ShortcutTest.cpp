/*
 * Presses the program's default keys through KeyboardFixture and records, through a command
 * manager listener, each command a key invokes. A table pairs each key and modifier set with the
 * command it must invoke first and exactly once. Further tests cover four cases: toggle keys must
 * change both button and player, and modifier chords that no command binds must invoke nothing.
 * Keys of commands that need a file must stay inert before one is loaded, and A must open the
 * settings window without selecting configuration A. The listener is attached after the fixture
 * builds the content and removed before the fixture tears it down.
 */
#include "KeyboardFixture.h"

// The default keys pressed through the X server (KeyboardFixture): each carries out its own
// command and no other, wherever the focus is in the window.

namespace
{
// Keeps command IDs in invocation order with duplicates, so a test sees both which came first and
// how often each ran.
struct CommandCounter final : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        invoked.add (info.commandID);
    }

    // Required by the listener interface; changes to the command list do not matter here.
    void applicationCommandListChanged() override {}

    juce::Array<juce::CommandID> invoked;
};

// One row of the key table; name becomes the test suffix, so it must be unique and usable as an
// identifier, and the modifiers are held while key is pressed.
struct DefaultKey
{
    const char* name;
    KeySym key;
    std::vector<KeySym> modifiers;
    juce::CommandID command;
};

using Main = MainContentComponent;
using Transport = TransportPanel;
using Configurations = ConfigurationPanel;
using Speed = SpeedPanel;
using Overview = OverviewPanel;
using Output = OutputPanel;
using Practice = PracticeBar;
} // namespace

class ShortcutTest : public KeyboardFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp creates content, so the listener can only be added after it.
        KeyboardFixture::SetUp();
        content->getCommandManager().addListener (&counter);
    }

    void TearDown() override
    {
        // Removed before the base TearDown so the counter is not left registered with a command
        // manager that is going away.
        content->getCommandManager().removeListener (&counter);
        KeyboardFixture::TearDown();
    }

    CommandCounter counter;
};

class DefaultKeys : public ShortcutTest, public ::testing::WithParamInterface<DefaultKey>
{};

TEST_P (DefaultKeys, EachCarriesOutItsCommandOnce)
{
    // A loaded file enables the commands that need one; clearing drops whatever loading itself
    // invoked.
    loadTone();
    counter.invoked.clear();

    const auto& row = GetParam();
    pressKey (row.key, row.modifiers);

    // Its own command first; what that command does may invoke another (the trainer starts play).
    ASSERT_FALSE (counter.invoked.isEmpty());
    EXPECT_EQ (counter.invoked.getFirst(), row.command);
    // removeAllInstancesOf returns how many it removed, so requiring 1 catches a key that fires
    // its command twice, while other commands set off by it are still allowed.
    EXPECT_EQ (counter.invoked.removeAllInstancesOf (row.command), 1);
}

// Several keys differ only by modifiers and must reach different commands, e.g. Z mixes towards B,
// Ctrl+Z undoes and Ctrl+Shift+Z redoes; Shift+Equals (Plus) and Equals both zoom in.
INSTANTIATE_TEST_SUITE_P (
    Table, DefaultKeys,
    ::testing::Values (
        DefaultKey { "O", XK_o, {}, Transport::openFileCommand },
        DefaultKey { "CtrlO", XK_o, { XK_Control_L }, Transport::openFileCommand },
        DefaultKey { "Space", XK_space, {}, Transport::playCommand },
        DefaultKey { "P", XK_p, {}, Transport::pauseCommand }, DefaultKey { "L", XK_l, {}, Transport::loopCommand },
        DefaultKey { "F", XK_f, {}, Transport::freezeCommand },
        DefaultKey { "A", XK_a, {}, Main::audioSettingsCommand }, DefaultKey { "R", XK_r, {}, Main::resetCommand },
        DefaultKey { "CtrlZ", XK_z, { XK_Control_L }, Main::undoCommand },
        DefaultKey { "CtrlShiftZ", XK_z, { XK_Control_L, XK_Shift_L }, Main::redoCommand },
        DefaultKey { "N", XK_n, {}, Configurations::naturaliseCommand },
        DefaultKey { "Q", XK_q, {}, Configurations::selectACommand },
        DefaultKey { "W", XK_w, {}, Configurations::selectBCommand },
        DefaultKey { "Z", XK_z, {}, Configurations::mixTowardsACommand },
        DefaultKey { "X", XK_x, {}, Configurations::mixTowardsBCommand },
        DefaultKey { "PageDown", XK_Page_Down, {}, Configurations::pitchDownCommand },
        DefaultKey { "PageUp", XK_Page_Up, {}, Configurations::pitchUpCommand },
        DefaultKey { "ShiftPageDown", XK_Page_Down, { XK_Shift_L }, Configurations::pitchDownFineCommand },
        DefaultKey { "ShiftPageUp", XK_Page_Up, { XK_Shift_L }, Configurations::pitchUpFineCommand },
        DefaultKey { "Down", XK_Down, {}, Speed::speedDownCommand }, DefaultKey { "Up", XK_Up, {}, Speed::speedUpCommand },
        DefaultKey { "ShiftDown", XK_Down, { XK_Shift_L }, Speed::speedDownMoreCommand },
        DefaultKey { "ShiftUp", XK_Up, { XK_Shift_L }, Speed::speedUpMoreCommand },
        DefaultKey { "Left", XK_Left, {}, Overview::seekBackCommand },
        DefaultKey { "Right", XK_Right, {}, Overview::seekForwardCommand },
        DefaultKey { "ShiftLeft", XK_Left, { XK_Shift_L }, Overview::seekBackShortCommand },
        DefaultKey { "ShiftRight", XK_Right, { XK_Shift_L }, Overview::seekForwardShortCommand },
        DefaultKey { "Home", XK_Home, {}, Overview::toRangeStartCommand },
        DefaultKey { "BracketLeft", XK_bracketleft, {}, Overview::startEarlierCommand },
        DefaultKey { "BracketRight", XK_bracketright, {}, Overview::startLaterCommand },
        DefaultKey { "ShiftBracketLeft", XK_bracketleft, { XK_Shift_L }, Overview::startEarlierMoreCommand },
        DefaultKey { "ShiftBracketRight", XK_bracketright, { XK_Shift_L }, Overview::startLaterMoreCommand },
        DefaultKey { "Semicolon", XK_semicolon, {}, Overview::endEarlierCommand },
        DefaultKey { "Apostrophe", XK_apostrophe, {}, Overview::endLaterCommand },
        DefaultKey { "ShiftSemicolon", XK_semicolon, { XK_Shift_L }, Overview::endEarlierMoreCommand },
        DefaultKey { "ShiftApostrophe", XK_apostrophe, { XK_Shift_L }, Overview::endLaterMoreCommand },
        DefaultKey { "Equals", XK_equal, {}, Overview::zoomInCommand },
        DefaultKey { "Plus", XK_equal, { XK_Shift_L }, Overview::zoomInCommand },
        DefaultKey { "Minus", XK_minus, {}, Overview::zoomOutCommand },
        DefaultKey { "E", XK_e, {}, Overview::zoomToRangeCommand },
        DefaultKey { "ShiftE", XK_e, { XK_Shift_L }, Overview::showWholeCommand },
        DefaultKey { "B", XK_b, {}, GridPanel::snapCommand }, DefaultKey { "S", XK_s, {}, Output::streamCommand },
        DefaultKey { "CtrlS", XK_s, { XK_Control_L }, Output::saveOutputCommand },
        DefaultKey { "CtrlL", XK_l, { XK_Control_L }, Practice::addLoopCommand },
        DefaultKey { "M", XK_m, {}, Practice::addMarkerCommand },
        DefaultKey { "Period", XK_period, {}, Practice::nextLoopCommand },
        DefaultKey { "Comma", XK_comma, {}, Practice::previousLoopCommand },
        DefaultKey { "G", XK_g, {}, Practice::trainerCommand },
        DefaultKey { "CtrlP", XK_p, { XK_Control_L }, Practice::practiceWindowCommand },
        DefaultKey { "One", XK_1, {}, Practice::firstLoopCommand },
        DefaultKey { "Nine", XK_9, {}, Practice::lastLoopCommand }),
    [] (const auto& info) { return std::string (info.param.name); });

// No file is needed: loop starts on, so the first L turns both button and player off and the
// second turns looping back on.
TEST_F (ShortcutTest, ToggleKeysFlipTheirButtonsAndReachThePlayer)
{
    pressKey (XK_f);
    EXPECT_TRUE (freezeButton().getToggleState());
    EXPECT_TRUE (content->getPlayer().isFrozen());

    pressKey (XK_l);
    EXPECT_FALSE (loopButton().getToggleState());
    EXPECT_FALSE (content->getPlayer().isLooping());

    pressKey (XK_l);
    EXPECT_TRUE (content->getPlayer().isLooping());
}

// Each chord uses a key bound alone or with another modifier, so matching that ignored modifiers
// would fire a command, e.g. Shift+O against O and Ctrl+O.
TEST_F (ShortcutTest, KeysWithModifiersNoCommandTakesDoNothing)
{
    loadTone();
    counter.invoked.clear();

    const std::pair<KeySym, KeySym> chords[] = {
        { XK_o, XK_Shift_L },   { XK_f, XK_Alt_L },     { XK_space, XK_Shift_L },
        { XK_r, XK_Control_L }, { XK_n, XK_Control_L },
    };

    for (auto [key, modifier] : chords)
        pressKey (key, { modifier });

    EXPECT_TRUE (counter.invoked.isEmpty());
    // Loop still on and the player still stopped show that no chord reached loop or play even
    // without a recorded command.
    EXPECT_TRUE (loopButton().getToggleState());
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);
}

TEST_F (ShortcutTest, KeysOfCommandsThatNeedAFileDoNothingBeforeOneIsLoaded)
{
    // Without loadTone, play, pause and stream have no file to act on.
    for (auto key : { XK_space, XK_p, XK_s })
        pressKey (key);

    EXPECT_TRUE (counter.invoked.isEmpty());
    EXPECT_FALSE (pauseButton().getToggleState());
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);
}

TEST_F (ShortcutTest, TheAKeyOpensTheSettingsNotConfigurationA)
{
    // Selecting configuration B first makes it visible if A were taken as selecting configuration
    // A.
    click (bButton());
    counter.invoked.clear();

    sendKey (XK_a, true);
    sendKey (XK_a, false);

    // The window may open after the key is handled, so the message loop is run for up to 1000 ms
    // until one settings window is open; B still selected and the audio settings command as the
    // only one invoked show A was not also handled as a configuration key.
    EXPECT_TRUE (MessageLoop::waitUntil ([this] { return content->getNumOpenSettingsWindows() == 1; }, 1000));
    EXPECT_TRUE (bButton().getToggleState());
    EXPECT_EQ (counter.invoked, juce::Array<juce::CommandID> (MainContentComponent::audioSettingsCommand));
}
