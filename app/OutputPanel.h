#pragma once

#include "CommandPanel.h"
#include "PanelContext.h"
#include "Player.h"
#include "ProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The output: "save output" renders the play range into a file in the background behind a
// progress window, "stream output" records what is heard while it plays. The panel shows the
// state of both on its buttons and what went wrong in an alert. Message thread.
class OutputPanel final : public CommandPanel, private Player::Listener
{
public:
    enum CommandIDs : juce::CommandID
    {
        saveOutputCommand = 0x300,
        streamCommand,
    };

    // closeWindows closes the device windows before a dialog opens over them.
    OutputPanel (PanelContext context, std::function<void()> closeWindows);
    ~OutputPanel() override;

    // The actions behind the dialogs. Each returns false when it did nothing: no wave loaded,
    // the output already busy, or a file that cannot be created (the user is told which one).
    bool startStream (const juce::File& file);
    bool renderToFile (const juce::File& file);
    void stopStream();

    void layOut (juce::Rectangle<int> column);

    bool perform (const InvocationInfo& info) override;

private:
    void describeState (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    enum class StreamState
    {
        waiting,
        recording
    };

    void transportChanged() override;
    void loadFinished (const juce::File& file, const juce::Result& result) override;
    void renderFinished (const juce::File& file, const juce::Result& result) override;
    void streamClosed (const juce::File& file, juce::int64 lostSamples, const juce::Result& written) override;

    void streamClicked();
    void saveClicked();
    std::unique_ptr<juce::FileChooser> makeSaveChooser (const juce::String& patterns) const;
    void showStreamState (StreamState);
    void showStreamIdle();
    void showSaveError (const juce::String& reason);

    PanelContext context;
    Player& player;
    std::function<void()> closeWindows;

    juce::TextButton streamButton { "stream output" };
    juce::TextButton saveOutputButton { "save output" };
    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<ProgressWindow> renderProgress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPanel)
};
