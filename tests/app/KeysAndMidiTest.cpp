#include "KeysWindow.h"

#include "KeyboardFixture.h"

// The user's own keys and MIDI bindings through the real window: remapped, stored, read back
// after a restart, bad files survived; hold to play; undo and redo of the edits.

namespace
{
using Source = MidiBindings::Source;
} // namespace

class KeysAndMidiTest : public KeyboardFixture
{
protected:
    KeysAndMidi& midi() { return content->getKeysAndMidi(); }
    juce::KeyPressMappingSet& mappings() { return *content->getCommandManager().getKeyMappings(); }
    juce::File keysFile() { return temp.get().getChildFile (KeysAndMidi::fileName); }

    // The window goes and a new one starts on the same settings, as after a restart.
    void restart()
    {
        content->removeKeyListener (&seen);
        content = nullptr;
        content = std::make_unique<MainContentComponent> (temp.get());
        content->addToDesktop (0);
        content->setVisible (true);
        ASSERT_TRUE (MessageLoop::waitUntil ([this] { return content->isShowing(); }));
        content->addKeyListener (&seen);
    }
};

TEST_F (KeysAndMidiTest, RemappedKeysAndMidiBindingsAreThereAfterARestart)
{
    // Play moves from Space to F5, a loop nudge gets Shift+], a controller drives the speed.
    mappings().removeKeyPress (TransportPanel::playCommand, 0);
    mappings().addKeyPress (TransportPanel::playCommand, FrameworkKeyPress (FrameworkKeyPress::F5Key));
    // Shift+] moves the range start by default: the editor's "re-assign" takes it from there.
    const FrameworkKeyPress shiftBracket ('}', juce::ModifierKeys::shiftModifier, 0);
    mappings().removeKeyPress (shiftBracket);
    mappings().addKeyPress (OverviewPanel::endLaterCommand, shiftBracket);
    midi().getBindings().bind ({ Source::Type::controller, 1, 7 }, SpeedPanel::speedControlCommand);
    midi().setHoldToPlay (true);
    midi().store();

    // Only what differs from the defaults is stored.
    const auto stored = juce::XmlDocument::parse (keysFile());
    ASSERT_NE (stored, nullptr);
    ASSERT_NE (stored->getChildByName ("KEYMAPPINGS"), nullptr);
    EXPECT_LE (stored->getChildByName ("KEYMAPPINGS")->getNumChildElements(), 4);

    restart();
    EXPECT_EQ (mappings().findCommandForKeyPress (FrameworkKeyPress (FrameworkKeyPress::F5Key)),
               TransportPanel::playCommand);
    EXPECT_EQ (mappings().findCommandForKeyPress (FrameworkKeyPress (FrameworkKeyPress::spaceKey)), 0);
    EXPECT_EQ (mappings().findCommandForKeyPress (FrameworkKeyPress ('}', juce::ModifierKeys::shiftModifier, 0)),
               OverviewPanel::endLaterCommand);
    EXPECT_EQ (midi().getBindings().lookUp ({ Source::Type::controller, 1, 7 }), SpeedPanel::speedControlCommand);
    EXPECT_TRUE (midi().isHoldingToPlay());

    // And F5 plays, through the X server, as Space did, while it is held.
    loadTone();
    openSilentDevice();
    holdKey (XK_F5);
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
    releaseKey (XK_F5);
}

TEST_F (KeysAndMidiTest, ABadSettingsFileKeepsWhatCanBeUsed)
{
    // An unknown command, a key that cannot be read, a key taken twice, an impossible MIDI
    // source, a duplicate MIDI binding; and one good key and one good binding.
    keysFile().replaceWithText (R"(<?xml version="1.0"?>
<VELMARKEYS holdToPlay="1">
  <KEYMAPPINGS basedOnDefaults="1">
    <MAPPING commandId="7777" description="nothing" key="F9"/>
    <MAPPING commandId="201" description="Play" key="no such key at all + 12"/>
    <MAPPING commandId="201" description="Play" key="F6"/>
    <MAPPING commandId="202" description="Pause" key="F6"/>
  </KEYMAPPINGS>
  <MIDI commandId="500" source="CC 300 ch 1"/>
  <MIDI commandId="504" source="CC 7 ch 1"/>
  <MIDI commandId="202" source="CC 7 ch 1"/>
  <MIDI commandId="abc" source="note 60 ch 1"/>
</VELMARKEYS>)");

    restart();
    EXPECT_EQ (mappings().findCommandForKeyPress (FrameworkKeyPress (FrameworkKeyPress::F6Key)),
               TransportPanel::playCommand);
    EXPECT_EQ (mappings().findCommandForKeyPress (FrameworkKeyPress (FrameworkKeyPress::F9Key)), 0);
    EXPECT_EQ (mappings().findCommandForKeyPress (FrameworkKeyPress (FrameworkKeyPress::spaceKey)), TransportPanel::playCommand)
        << "the defaults stay where the file says nothing";
    EXPECT_EQ (midi().getBindings().lookUp ({ Source::Type::controller, 1, 7 }), SpeedPanel::speedControlCommand);
    EXPECT_EQ (midi().getBindings().getAll().size(), 1u);
    EXPECT_TRUE (midi().isHoldingToPlay());
}

TEST_F (KeysAndMidiTest, HoldToPlayPlaysWhileTheKeyIsHeldAndResumesWhereItPaused)
{
    loadTone();
    openSilentDevice();
    midi().setHoldToPlay (true);

    holdKey (XK_space);
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
    EXPECT_FALSE (content->getPlayer().isPaused());

    releaseKey (XK_space);
    EXPECT_TRUE (content->getPlayer().isPaused()) << "let go, it pauses";

    holdKey (XK_space);
    EXPECT_FALSE (content->getPlayer().isPaused()) << "the next press resumes";
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);
    releaseKey (XK_space);
}

TEST_F (KeysAndMidiTest, KeysActFromThePracticeWindowAndNotWhileTyping)
{
    loadTone();
    content->getPractice().showPractice();
    auto* window = content->getPractice().getPracticeWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return window->isShowing(); }));

    // L from the practice window turns the loop off, as in the main window.
    const auto practiceWindow = (Window) (juce::pointer_sized_uint) window->getWindowHandle();
    targetWindow = practiceWindow;
    window->addKeyListener (&seen);
    pressKey (XK_l);
    EXPECT_FALSE (content->getPlayer().isLooping());

    // With a text field focused, the key types.
    juce::TextEditor field;
    window->getPanel().addAndMakeVisible (field);
    field.setBounds (0, 0, 100, 20);
    field.grabKeyboardFocus();
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return field.hasKeyboardFocus (false); }));
    pressKey (XK_l);
    EXPECT_FALSE (content->getPlayer().isLooping()) << "the loop stays as it was";
    EXPECT_EQ (field.getText(), "l");
    window->removeKeyListener (&seen);
    targetWindow = 0;
}

TEST_F (KeysAndMidiTest, UndoBringsBackADeletedLoopAndRedoDeletesItAgain)
{
    loadTone();
    auto& practice = content->getPractice();
    content->getOverview().setRange (2400, 7200);
    practice.addLoop();
    ASSERT_EQ (practice.getSessions().get().loops.size(), 1u);

    practice.editSession ("delete loop", [] (Session& s) { s.loops.clear(); });
    ASSERT_TRUE (practice.getSessions().get().loops.empty());

    pressKey (XK_z, { XK_Control_L });
    ASSERT_EQ (practice.getSessions().get().loops.size(), 1u) << "undo brings the loop back";
    EXPECT_EQ (content->getOverview().getOverlay().getMarks().spans.size(), 1u);

    pressKey (XK_z, { XK_Control_L, XK_Shift_L });
    EXPECT_TRUE (practice.getSessions().get().loops.empty()) << "redo deletes it again";

    // Further back: the loop's adding, then the range, one step each.
    pressKey (XK_z, { XK_Control_L });
    pressKey (XK_z, { XK_Control_L });
    EXPECT_TRUE (practice.getSessions().get().loops.empty());
    pressKey (XK_z, { XK_Control_L });
    EXPECT_EQ (content->getPlayer().getRangeStart(), 0);
    EXPECT_EQ (content->getPlayer().getRangeEnd(), content->getPlayer().getLength());
}

TEST_F (KeysAndMidiTest, EachKeyPressOnAControlIsOneStepOfUndo)
{
    loadTone();
    pressKey (XK_Up);
    pressKey (XK_Up);
    pressKey (XK_Page_Up);
    EXPECT_NEAR (content->getPlayer().getPitch (0), 1.0f, 1.0e-6f);

    pressKey (XK_z, { XK_Control_L });
    EXPECT_EQ (content->getPlayer().getPitch (0), 0.0f);
    const auto afterOneUp = content->getPlayer().getSpeedControl();
    pressKey (XK_z, { XK_Control_L });
    EXPECT_LT (content->getPlayer().getSpeedControl(), afterOneUp);
    pressKey (XK_z, { XK_Control_L });
    EXPECT_EQ (content->getPlayer().getSpeedControl(), 0.0f);
}

TEST_F (KeysAndMidiTest, TheKeysWindowListsTheCommandsAndLearnsMidi)
{
    content->getCommandManager().invokeDirectly (KeysAndMidi::keysWindowCommand, false);
    auto* window = midi().getWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return window->isShowing(); }));

    auto& panel = window->getPanel();
    EXPECT_GT (panel.getMidiCommand().getNumItems(), 40);
    EXPECT_EQ (panel.getMidiList(), "No MIDI bindings yet: choose a command and press \"learn\".");

    panel.getLearnButton().triggerClick();
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return midi().isLearning(); }));
    midi().cancelLearning();
}
