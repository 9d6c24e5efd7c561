/*
 * Writes the player's output to a file in two ways: an offline render of the play range, and a
 * live stream of what plays. Buttons, keys and menus all reach perform through the shared command
 * manager. Each command opens an async save chooser, refuses the loaded file, asks before
 * replacing an existing file and then starts the work on the player. As a player listener, the
 * panel enables its buttons when a load succeeds. It puts them back to idle and reports failures
 * when a render or stream ends, and marks a waiting stream as recording once playback runs.
 */
#include "OutputPanel.h"

#include "OutputFormat.h"
#include "Palette.h"
#include "Persistence.h"

namespace
{
using namespace CommandEntries;

// Asks before a file is replaced, once the file is known to be one that may be written at all.
void confirmOverwrite (const juce::File& file, std::function<void()> write)
{
    // A file that does not exist yet is written without asking.
    if (! file.exists())
    {
        write();
        return;
    }

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists",
                                        file.getFullPathName() + "\n\nalready exists. Replace it?", "Replace", "Cancel",
                                        nullptr,
                                        juce::ModalCallbackFunction::create (
                                            [write = std::move (write)] (int result)
                                            {
        // A result of 0 is Cancel or a closed box; any other result is Replace.
        if (result != 0)
            write();
                                        }));
}
} // namespace

// Both buttons start disabled until loadFinished reports a successful load.
OutputPanel::OutputPanel (PanelContext panelContext, std::function<void()> closeDeviceWindows)
    : context (std::move (panelContext)),
      player (context.player),
      closeWindows (std::move (closeDeviceWindows))
{
    setCommands ({
        { saveOutputCommand,
          "Save output...",
          "Render the play range through both configurations into a WAV, AIFF, FLAC or Ogg Vorbis file",
          "File",
          { key ('s', command) } },
        { streamCommand, "Stream output...", "Record what is heard while it plays into a WAV file", "File", { key ('s') } },
    });

    // Clicks go through the command manager, so a click takes the same path as the key or the menu
    // entry.
    streamButton.onClick = [this] { context.commands.invokeDirectly (streamCommand, false); };
    saveOutputButton.onClick = [this] { context.commands.invokeDirectly (saveOutputCommand, false); };
    streamButton.setTooltip ("Stream the real-time output as a WAV [S]");
    saveOutputButton.setTooltip ("Save the current output as a WAV, AIFF, FLAC or Ogg Vorbis file [Ctrl+S]");

    for (auto* button : { &saveOutputButton, &streamButton })
    {
        button->setEnabled (false);
        addAndMakeVisible (button);
    }

    player.addListener (this);
}

OutputPanel::~OutputPanel()
{
    // The progress window goes first, so its progress and cancel callbacks into this panel cannot
    // run any more. A running stream is then ended before the panel stops listening.
    renderProgress = nullptr;
    stopStream();
    player.removeListener (this);
}

void OutputPanel::layOut (juce::Rectangle<int> column)
{
    streamButton.setBounds (column.removeFromBottom (24));
    saveOutputButton.setBounds (column.removeFromBottom (32).reduced (0, 4));
}

void OutputPanel::describeState (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Both commands are active only with a wave loaded and no render running, and only stream is
    // ticked, while streaming.
    info.setActive (player.hasWave() && ! player.isRendering());
    info.setTicked (id == streamCommand && player.isStreaming());
}

bool OutputPanel::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case saveOutputCommand: saveClicked(); return true;
        case streamCommand: streamClicked(); return true;
        default: return false;
    }
}

// The chooser is kept in saveChooser because an async launch needs it alive until its callback has
// run.
std::unique_ptr<juce::FileChooser> OutputPanel::makeSaveChooser (const juce::String& patterns) const
{
    // An empty (or unusable) folder leaves the starting folder to the dialog.
    const auto saveFolder = context.properties.getValue (Persistence::saveFolderKey, {});
    return std::make_unique<juce::FileChooser> (
        "Select a file to SAVE to...", juce::File::isAbsolutePath (saveFolder) ? juce::File (saveFolder) : juce::File(),
        patterns, true);
}

void OutputPanel::saveClicked()
{
    // An armed or running stream owns the output.
    if (! player.hasWave() || player.isStreaming())
        return;

    // The transport is stopped and device windows are closed before the dialog opens.
    player.stop();
    closeWindows();

    saveChooser = makeSaveChooser (OutputFormat::fileWildcard());
    saveChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<OutputPanel> (this)] (const juce::FileChooser& chooser)
        {
        const auto chosen = chooser.getResult();

        // An empty File means the dialog was cancelled; a null SafePointer means the panel is
        // gone.
        if (chosen == juce::File() || safeThis == nullptr)
            return;

        // The format follows the extension; a name typed without one is kept as WAV.
        const auto file = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (".wav") : chosen;

        // The loaded file is refused before anyone is asked whether to replace it.
        if (const auto refused = safeThis->player.checkNotCurrentFile (file); refused.failed())
        {
            safeThis->showSaveError (refused.getErrorMessage());
            return;
        }

        // The dialog is still on screen while this runs; a progress window opened from here
        // would come up behind it.
        juce::MessageManager::callAsync (
            [safeThis, file]
            {
            // The panel may have been deleted while the callAsync waited, so it is checked again
            // before each step.
            if (safeThis != nullptr)
                confirmOverwrite (file,
                                  [safeThis, file]
                                  {
                    if (safeThis != nullptr)
                        safeThis->renderToFile (file);
                });
        });
        });
}

// Can run well after the dialog, once the overwrite question is answered, so the player's state is
// checked again. Returns false when nothing was started. A name without an extension becomes WAV
// here too, for callers that come straight here.
bool OutputPanel::renderToFile (const juce::File& chosen)
{
    if (! player.hasWave() || player.isStreaming() || player.isRendering())
        return false;

    const auto file = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (".wav") : chosen;

    if (const auto started = player.startRender (file); started.failed())
    {
        showSaveError (started.getErrorMessage());
        return false;
    }

    // The folder is remembered only once the render has started.
    Persistence::rememberSaveFolder (context.properties, file);

    // The transport stays stopped and nothing is recorded live meanwhile: only this button says
    // what is going on.
    saveOutputButton.setButtonText ("saving...");
    // The window polls the player's render progress, and its cancel calls cancelRender; the end
    // arrives through renderFinished.
    renderProgress = std::make_unique<ProgressWindow> (
        "Saving audio...", "Saving " + file.getFileName(), *getTopLevelComponent(),
        [this] { return player.getRenderProgress(); }, [this] { player.cancelRender(); });
    return true;
}

void OutputPanel::renderFinished (const juce::File&, const juce::Result& result)
{
    renderProgress = nullptr;
    saveOutputButton.setButtonText ("save output");
    showStreamIdle();

    // A render ended by cancelling reports cancelledReason and is not shown as an error.
    if (result.failed() && result.getErrorMessage() != cancelledReason)
        showSaveError (result.getErrorMessage());
}

// Toggles: with a stream armed or running, the press ends it, and otherwise it opens the WAV
// chooser.
void OutputPanel::streamClicked()
{
    if (! player.hasWave())
        return;

    // A second press ends the stream, armed or running, without a dialog.
    if (player.isStreaming())
    {
        stopStream();
        return;
    }

    closeWindows();

    // The stream must stay a valid file after every block, which only WAV does.
    saveChooser = makeSaveChooser ("*.wav");
    saveChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<OutputPanel> (this)] (const juce::FileChooser& chooser)
        {
        const auto file = chooser.getResult();

        // An empty File means cancelled; a null SafePointer means the panel is gone.
        if (file == juce::File() || safeThis == nullptr)
            return;

        if (const auto refused = safeThis->player.checkNotCurrentFile (file); refused.failed())
        {
            safeThis->showSaveError (refused.getErrorMessage());
            return;
        }

        confirmOverwrite (file,
                          [safeThis, file]
                          {
            if (safeThis != nullptr)
                safeThis->startStream (file);
        });
        });
}

// Checks the state again, since the confirmation may come well after the press. Returns false when
// no stream started.
bool OutputPanel::startStream (const juce::File& file)
{
    if (! player.hasWave() || player.isStreaming() || player.isRendering())
        return false;

    if (const auto started = player.startStream (file); started.failed())
    {
        showSaveError (started.getErrorMessage());
        return false;
    }

    // Recording starts with the next block when the transport already runs; otherwise the
    // stream waits for play.
    showStreamState (player.isRunning() ? StreamState::recording : StreamState::waiting);
    Persistence::rememberSaveFolder (context.properties, file);
    return true;
}

// Only two shown states: recording, or armed and waiting for play.
void OutputPanel::showStreamState (StreamState streamState)
{
    const auto recording = streamState == StreamState::recording;
    streamButton.setButtonText (recording ? "RECORDING" : "waiting play");
    streamButton.setColour (juce::TextButton::buttonColourId, recording ? Palette::recording : Palette::pauseFlashOdd);
}

void OutputPanel::stopStream()
{
    player.stopStream();
    showStreamIdle();
}

void OutputPanel::showStreamIdle()
{
    streamButton.setButtonText ("stream output");
    streamButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
    saveOutputButton.setColour (juce::TextButton::buttonColourId, Palette::buttonIdle);
}

// Only moves an armed stream to recording once the transport plays and is not paused; a pause does
// not change the button back.
void OutputPanel::transportChanged()
{
    if (player.isStreaming() && player.isRunning() && ! player.isPaused())
        showStreamState (StreamState::recording);
}

// A failed load leaves the buttons as they were.
void OutputPanel::loadFinished (const juce::File&, const juce::Result& result)
{
    if (result.wasOk())
        for (auto* button : { &saveOutputButton, &streamButton })
            button->setEnabled (true);
}

void OutputPanel::streamClosed (const juce::File& file, juce::int64 lostSamples, const juce::Result& written)
{
    // The button returns to idle whether the stream ended normally, failed or lost audio.
    showStreamIdle();

    if (written.failed())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Recording stopped",
                                                "The stream stopped: " + written.getErrorMessage()
                                                    + ". What was recorded until then is kept in\n"
                                                    + file.getFullPathName(),
                                                "OK");
        return;
    }

    if (lostSamples <= 0)
        return;

    // The output device's rate is used if there is one, else the wave's rate, and at least 1 so
    // the division stays finite. Example: 22050 lost samples at 44100 Hz are reported as 0.5 s.
    const auto seconds = (double) lostSamples
                         / juce::jmax (1.0, player.getOutputSampleRate().value_or (player.getWaveSampleRate()));
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Recording incomplete",
                                            "The disk could not keep up with the stream: " + juce::String (seconds, 1)
                                                + " s of the playback are missing from\n" + file.getFullPathName(),
                                            "OK");
}

void OutputPanel::showSaveError (const juce::String& reason)
{
    // The async box does not block, so the caller goes on at once.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error saving file", reason, "OK");
}
