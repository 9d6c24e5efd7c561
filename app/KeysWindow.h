#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class KeysAndMidi;

// The "keys and MIDI" window's content: the framework's key mapping editor over every command
// (add, change and remove keys, reset to the defaults), "hold to play", and MIDI: a command, its
// binding, "learn" (the next note or controller received binds to it) and "remove". Changes are
// stored as they are made. Message thread.
class KeysPanel final : public juce::Component, private juce::ChangeListener
{
public:
    explicit KeysPanel (KeysAndMidi& owner);
    ~KeysPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the MIDI bindings as they are now.
    void refresh();

    juce::KeyMappingEditorComponent& getKeyEditor() noexcept { return keyEditor; }
    juce::ComboBox& getMidiCommand() noexcept { return midiCommand; }
    juce::Button& getLearnButton() noexcept { return learnButton; }
    juce::Button& getHoldToPlay() noexcept { return holdToPlay; }
    juce::String getMidiStatus() const { return midiStatus.getText(); }
    juce::String getMidiList() const { return midiList.getText(); }

    static constexpr int preferredWidth = 620, preferredHeight = 640;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    int selectedCommand() const;

    KeysAndMidi& owner;
    juce::Array<juce::CommandID> midiCommands;

    juce::KeyMappingEditorComponent keyEditor;
    juce::ToggleButton holdToPlay { "hold to play: the play key or pedal plays while held, pauses when let go" };
    juce::Label midiHeading, midiStatus;
    juce::ComboBox midiCommand;
    juce::TextButton learnButton { "learn" }, removeButton { "remove MIDI" };
    juce::TextEditor midiList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeysPanel)
};

// The "Keys and MIDI" window; closing it, or Escape, only hides it.
class KeysWindow final : public juce::DocumentWindow
{
public:
    explicit KeysWindow (KeysAndMidi& owner);
    ~KeysWindow() override;

    KeysPanel& getPanel() noexcept { return panel; }
    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    KeysPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeysWindow)
};
