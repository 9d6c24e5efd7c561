/*
 * Builds the keys and MIDI window: a panel with the framework's key mapping editor, the
 * hold-to-play toggle and the MIDI controls, inside a document window that only hides when closed.
 * The panel does everything through its KeysAndMidi owner: learning through learn and
 * cancelLearning, removal through the bindings, and each key mapping change reaches store through
 * the change listener. refresh redraws the binding list and the chosen command's status after each
 * change.
 */
#include "KeysWindow.h"

#include "KeysAndMidi.h"
#include "Palette.h"

KeysPanel::KeysPanel (KeysAndMidi& keysAndMidi)
    : owner (keysAndMidi),
      keyEditor (*keysAndMidi.getCommandManager().getKeyMappings(), true)
{
    auto& commands = owner.getCommandManager();
    // The command list is taken once, here; item IDs are the index plus one because a ComboBox
    // item ID cannot be zero.
    midiCommands = owner.getMidiCommands();

    for (int i = 0; i < midiCommands.size(); ++i)
        midiCommand.addItem (commands.getNameOfCommand (midiCommands[i]), i + 1);

    // The editor's tree in the window's colours, its text as the rest of the program's.
    keyEditor.setColours (Palette::windowBackground.darker (0.3f), Palette::text);

    // No notification, since refresh runs once at the end of the constructor.
    midiCommand.setSelectedItemIndex (0, juce::dontSendNotification);
    midiCommand.onChange = [this] { refresh(); };

    midiHeading.setText ("MIDI controls, notes and pedals", juce::dontSendNotification);
    midiHeading.setColour (juce::Label::textColourId, Palette::heading);
    midiHeading.setFont (juce::Font (15.0f, juce::Font::bold));
    midiStatus.setColour (juce::Label::textColourId, Palette::text);
    midiList.setMultiLine (true);
    midiList.setReadOnly (true);
    midiList.setCaretVisible (false);

    holdToPlay.setColour (juce::ToggleButton::textColourId, Palette::text);
    holdToPlay.setToggleState (owner.isHoldingToPlay(), juce::dontSendNotification);
    holdToPlay.onClick = [this] { owner.setHoldToPlay (holdToPlay.getToggleState()); };

    learnButton.setTooltip ("Bind the next note or controller that arrives to the chosen command");
    learnButton.onClick = [this]
    {
        // The same button starts and cancels learning; its text shows which it does next.
        if (owner.isLearning())
        {
            owner.cancelLearning();
            midiStatus.setText ({}, juce::dontSendNotification);
            learnButton.setButtonText ("learn");
            return;
        }

        learnButton.setButtonText ("cancel");
        midiStatus.setText ("Move a control, press a pedal or play a note...", juce::dontSendNotification);
        owner.learn (selectedCommand(),
                     [safeThis = juce::Component::SafePointer<KeysPanel> (this)] (const juce::String& outcome)
                     {
            if (safeThis == nullptr)
                return;

            safeThis->learnButton.setButtonText ("learn");
            safeThis->midiStatus.setText (outcome, juce::dontSendNotification);
            safeThis->refresh();
        });
    };

    removeButton.onClick = [this]
    {
        // Frees whatever source drives the chosen command and stores at once; with none bound,
        // nothing changes.
        owner.getBindings().unbindCommand (selectedCommand());
        owner.store();
        refresh();
    };

    for (auto* child : std::initializer_list<juce::Component*> { &keyEditor, &holdToPlay, &midiHeading, &midiCommand,
                                                                 &learnButton, &removeButton, &midiStatus, &midiList })
        addAndMakeVisible (child);

    // Every key change is stored at once, so that a crash keeps it.
    commands.getKeyMappings()->addChangeListener (this);
    setSize (preferredWidth, preferredHeight);
    refresh();
}

KeysPanel::~KeysPanel()
{
    // The owner keeps no learning callback once the panel is gone.
    owner.cancelLearning();
    owner.getCommandManager().getKeyMappings()->removeChangeListener (this);
}

void KeysPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    owner.store();
}

int KeysPanel::selectedCommand() const
{
    // jmax turns the -1 of an empty selection into the first command; with no commands at all, the
    // array's operator[] gives 0.
    return midiCommands[juce::jmax (0, midiCommand.getSelectedItemIndex())];
}

void KeysPanel::refresh()
{
    auto& commands = owner.getCommandManager();
    juce::StringArray lines;
    juce::String selectedBinding = "none";

    for (const auto& binding : owner.getBindings().getAll())
    {
        // Each line reads as the source, two spaces, then the command's name.
        lines.add (binding.source.describe() + ":  " + commands.getNameOfCommand (binding.commandID));

        if (binding.commandID == selectedCommand())
            selectedBinding = binding.source.describe();
    }

    midiList.setText (lines.isEmpty() ? juce::String ("No MIDI bindings yet: choose a command and press \"learn\".")
                                      : lines.joinIntoString ("\n"),
                      false);

    // While learning, the status keeps the learning prompt.
    if (! owner.isLearning())
        midiStatus.setText ("Bound to: " + selectedBinding, juce::dontSendNotification);
}

void KeysPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBackground);
}

void KeysPanel::resized()
{
    auto area = getLocalBounds().reduced (12);
    // The MIDI section takes the bottom 200 pixels and hold to play the 30 above it; the key
    // editor gets the rest.
    auto midiArea = area.removeFromBottom (200);
    holdToPlay.setBounds (area.removeFromBottom (30).reduced (0, 2));
    keyEditor.setBounds (area);

    midiHeading.setBounds (midiArea.removeFromTop (28));
    auto row = midiArea.removeFromTop (30);
    removeButton.setBounds (row.removeFromRight (110).reduced (2));
    learnButton.setBounds (row.removeFromRight (80).reduced (2));
    midiCommand.setBounds (row.reduced (0, 2));
    midiStatus.setBounds (midiArea.removeFromTop (26));
    midiList.setBounds (midiArea);
}

KeysWindow::KeysWindow (KeysAndMidi& owner)
    : juce::DocumentWindow ("Keys and MIDI", Palette::windowBackground, juce::DocumentWindow::closeButton),
      panel (owner)
{
    setUsingNativeTitleBar (true);
    // The window sizes itself to the panel's preferred size, which centreWithSize then keeps.
    setContentNonOwned (&panel, true);
    setResizable (true, false);
    setResizeLimits (520, 480, 1600, 1600);
    centreWithSize (getWidth(), getHeight());
}

KeysWindow::~KeysWindow()
{
    // The panel is a member the window does not own, so it is taken out before the window is torn
    // down.
    clearContentComponent();
}

void KeysWindow::closeButtonPressed()
{
    setVisible (false);
}

bool KeysWindow::keyPressed (const juce::KeyPress& key)
{
    // Escape hides the window as its close button does; any other key goes to the window as usual.
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }

    return juce::DocumentWindow::keyPressed (key);
}
