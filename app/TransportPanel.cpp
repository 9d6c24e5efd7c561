/*
 * Drives the player's transport from buttons and keys along one path. Each command is registered
 * with its keys, and each button invokes its command through the command manager, so perform
 * handles a click and a key alike. The panel listens to the player: transportChanged and
 * loadFinished bring the buttons in line with what the player reports, and a timer makes the pause
 * button blink while paused. Play and pause stay disabled until a file has loaded, and a loop
 * toggle is recorded in the edit history with a callback that sets it back. Files come in through
 * openFile; canOpen checks their extension first.
 */
#include "TransportPanel.h"

#include "EditHistory.h"
#include "Palette.h"
#include "Persistence.h"

namespace
{
using namespace CommandEntries;

// Returns true when any registered format lists the extension, compared ignoring case; the
// extension includes its dot, as ".wav". An empty extension is never readable.
bool isReadableExtension (const juce::AudioFormatManager& formats, const juce::String& extension)
{
    if (extension.isEmpty())
        return false;

    for (auto* format : formats)
        if (format->getFileExtensions().contains (extension, true))
            return true;

    return false;
}
} // namespace

TransportPanel::TransportPanel (PanelContext panelContext, Device deviceToUse)
    : context (std::move (panelContext)),
      player (context.player),
      device (std::move (deviceToUse))
{
    // Binds the keys: "o" (with or without the command modifier) opens, space plays, "p" pauses,
    // "l" loops and "f" freezes; stop has no key.
    setCommands ({
        { openFileCommand, "Open...", "Open an audio file", "File", { key ('o'), key ('o', command) } },
        { playCommand, "Play / stop", "Start playback, or let it finish", "Play", { key (juce::KeyPress::spaceKey) } },
        { pauseCommand, "Pause", "Pause or resume playback", "Play", { key ('p') } },
        { stopCommand, "Stop", "Stop playback at once", "Play", {} },
        { loopCommand, "Loop", "Loop the play range", "Play", { key ('l') } },
        { freezeCommand, "Freeze", "Hold the moment in time", "Play", { key ('f') } },
    });

    const std::pair<juce::Button*, juce::CommandID> buttons[] = {
        { &openButton, openFileCommand }, { &playButton, playCommand },     { &pauseButton, pauseCommand },
        { &loopButton, loopCommand },     { &freezeButton, freezeCommand },
    };

    // Buttons invoke their command rather than acting directly, so a click takes the same path
    // through perform as a key.
    for (auto [button, id] : buttons)
        button->onClick = [this, id = id] { context.commands.invokeDirectly (id, false); };

    // The settings button invokes whatever command the window supplies in Device.
    settingsButton.onClick = [this] { context.commands.invokeDirectly (device.settingsCommand, false); };

    openButton.setTooltip ("Open an audio file [O]");
    playButton.setTooltip ("Play toggle [SPACE]");
    pauseButton.setTooltip ("Pause playback [P]");
    settingsButton.setTooltip ("Audio settings window [A]");
    loopButton.setTooltip ("Loop the sample [L]");
    freezeButton.setTooltip ("Freeze the playback and loop the moment in time [F]");

    playButton.setColour (juce::TextButton::buttonColourId, Palette::playOff);
    playButton.setColour (juce::TextButton::textColourOnId, Palette::text);
    playButton.setColour (juce::TextButton::buttonOnColourId, Palette::playOn);
    pauseButton.setColour (juce::TextButton::buttonOnColourId, Palette::pauseFlashOdd);
    // Looping starts on, and the player is told at once so the switch and the player agree.
    loopButton.setToggleState (true, juce::dontSendNotification);
    player.setLooping (true);

    // Play and pause need a loaded wave; loadFinished enables them.
    for (auto* needsWave : { &playButton, &pauseButton })
        needsWave->setEnabled (false);

    const std::pair<juce::Component*, int> rowButtons[] = {
        { &openButton, 60 },     { &playButton, 88 }, { &pauseButton, 40 },
        { &settingsButton, 80 }, { &loopButton, 60 }, { &freezeButton, 60 },
    };

    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::wrap;
    row.alignContent = juce::FlexBox::AlignContent::stretch;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto [button, width] : rowButtons)
    {
        // Each button starts at its listed width and may shrink but not grow, with 5-pixel
        // margins; a narrow row wraps onto further lines.
        row.items.add (juce::FlexItem ((float) width, 24.0f, *button)
                           .withMargin (5.0f)
                           .withFlex (0.0f, 1.0f)
                           .withAlignSelf (juce::FlexItem::AlignSelf::stretch));
        addAndMakeVisible (button);
    }

    // The destructor removes the listener again. The blink timer runs for the panel's whole life,
    // and blink returns early when not paused.
    player.addListener (this);
    startTimer (blinkPeriodMs);
}

TransportPanel::~TransportPanel()
{
    player.removeListener (this);
}

void TransportPanel::layOutRow (juce::Rectangle<int> area)
{
    row.performLayout (area);
}

void TransportPanel::describeState (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Open, loop and freeze stay available without a file; every other command needs a loaded
    // wave.
    info.setActive (id == openFileCommand || id == loopCommand || id == freezeCommand || player.hasWave());

    if (id == loopCommand)
        info.setTicked (loopButton.getToggleState());
    else if (id == freezeCommand)
        info.setTicked (freezeButton.getToggleState());
    else if (id == pauseCommand)
        info.setTicked (player.isPaused());
}

bool TransportPanel::perform (const InvocationInfo& info)
{
    // Only a key press can be held, so only it may use hold-to-play; a button or menu always plays
    // or finishes.
    const auto fromKeyOrPedal = info.invocationMethod == InvocationInfo::fromKeyPress;

    switch (info.commandID)
    {
        case openFileCommand: openFileFromChooser(); return true;
        case playCommand:
            // When holding, key down plays or resumes and key up pauses.
            if (fromKeyOrPedal && device.holdingToPlay())
                holdPlay (info.isKeyDown);
            else
                playOrFinish();
            return true;
        case pauseCommand: togglePause(); return true;
        case stopCommand: stopPlayback(); return true;
        case loopCommand:
            context.history.beginGesture();
            setLooping (! loopButton.getToggleState());
            return true;
        case freezeCommand: setFreeze (! freezeButton.getToggleState()); return true;
        default: return false;
    }
}

void TransportPanel::play()
{
    // Playing into nothing would look like playing: the button would say "stop" while nothing
    // sounds and the needle stands still.
    if (! device.isOpen())
    {
        // The button is set off so it does not show a play that never started.
        playButton.setToggleState (false, juce::dontSendNotification);
        showNoOutputDevice();
        return;
    }

    // Clears freeze so every start plays unfrozen; transportChanged later sets the buttons from
    // the player.
    setFreeze (false);
    player.play();
}

void TransportPanel::playOrFinish()
{
    if (! player.hasWave())
        return;

    if (! player.isRunning())
    {
        play();
        return;
    }

    // The sound fades out over a few milliseconds and stops there.
    setFreeze (false);
    player.stop();
}

void TransportPanel::holdPlay (bool isDown)
{
    if (! player.hasWave())
        return;

    if (! isDown)
    {
        // A release pauses only a running transport; releasing while stopped changes nothing.
        if (player.isRunning())
            setPaused (true);

        return;
    }

    // The next press resumes where the release paused.
    if (player.isRunning())
        setPaused (false);
    else
        play();
}

void TransportPanel::togglePause()
{
    if (player.hasWave())
        setPaused (! player.isPaused());
}

void TransportPanel::setPaused (bool shouldPause)
{
    player.setPaused (shouldPause);
    // The button shows the player's state after the call, not the request.
    pauseButton.setToggleState (player.isPaused(), juce::dontSendNotification);

    // On resume, transportChanged sets "stop" and closes the device windows, as a start does.
    if (! shouldPause)
        transportChanged();
}

void TransportPanel::stopPlayback()
{
    player.stop();
    playButton.setButtonText ("play");
    playButton.setToggleState (false, juce::dontSendNotification);
}

void TransportPanel::showLooping (bool shouldLoop)
{
    // Shows a stored loop state on the switch only, with no history entry and no call to the
    // player.
    loopButton.setToggleState (shouldLoop, juce::dontSendNotification);
}

void TransportPanel::setLooping (bool shouldLoop)
{
    // The history callback calls setLooping with the stored value to restore either state.
    const auto was = loopButton.getToggleState();
    loopButton.setToggleState (shouldLoop, juce::dontSendNotification);
    player.setLooping (shouldLoop);
    context.history.record<bool> ("loop", was, shouldLoop, [this] (const bool& on) { setLooping (on); });
}

void TransportPanel::setFreeze (bool shouldFreeze)
{
    freezeButton.setToggleState (shouldFreeze, juce::dontSendNotification);
    player.setFreeze (shouldFreeze);
}

void TransportPanel::blink()
{
    // Blinks only while the pause button is on. blinkCount keeps counting across pauses, so a
    // pause may start on either colour.
    if (! pauseButton.getToggleState())
        return;

    ++blinkCount;
    pauseButton.setColour (juce::TextButton::buttonOnColourId,
                           (blinkCount % 2 != 0) ? Palette::pauseFlashOdd : Palette::pauseFlashEven);
}

void TransportPanel::transportChanged()
{
    const auto running = player.isRunning();
    const auto paused = player.isPaused();

    // Pause and freeze always mirror the player; play reads "play" and is off whenever stopped or
    // paused.
    pauseButton.setToggleState (paused, juce::dontSendNotification);
    freezeButton.setToggleState (player.isFrozen(), juce::dontSendNotification);

    if (! running || paused)
    {
        playButton.setButtonText ("play");
        playButton.setToggleState (false, juce::dontSendNotification);
        settingsButton.setEnabled (true);
        return;
    }

    // The device cannot be changed under a running transport.
    device.closeWindows();
    playButton.setButtonText ("stop");
    playButton.setToggleState (true, juce::dontSendNotification);
    settingsButton.setEnabled (false);
}

bool TransportPanel::canOpen (const juce::File& file) const
{
    return isReadableExtension (player.getFormats(), file.getFileExtension());
}

void TransportPanel::openFile (const juce::File& file)
{
    // Stops the old file before the new load starts.
    setFreeze (false);
    stopPlayback();
    player.load (file);
}

void TransportPanel::openFileFromChooser()
{
    // The dialog opens in the stored folder only when the stored value is an absolute path;
    // otherwise it uses the default location.
    const auto openFolder = context.properties.getValue (Persistence::openFolderKey, {});
    auto wildcard = player.getFormats().getWildcardForAllFormats();

    // With no format wildcard, every file is offered.
    if (wildcard.trim().isEmpty())
        wildcard = "*";

    // The chooser is kept as a member because launchAsync returns at once and the dialog must
    // outlive this call.
    openChooser = std::make_unique<juce::FileChooser> (
        "Select an audio file...", juce::File::isAbsolutePath (openFolder) ? juce::File (openFolder) : juce::File(),
        wildcard, true);
    device.closeWindows();

    openChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
        // A cancelled dialog gives an empty File, and nothing is loaded.
        if (const auto chosen = chooser.getResult(); chosen != juce::File())
            openFile (chosen);
    });
}

void TransportPanel::loadFinished (const juce::File& file, const juce::Result& result)
{
    if (result.wasOk())
    {
        // Only a successful load changes the remembered folder.
        Persistence::rememberOpenedFolder (context.properties, file);

        for (auto* button : { &playButton, &pauseButton })
            button->setEnabled (true);

        // Applies the loop switch to the player again after each load.
        player.setLooping (loopButton.getToggleState());
    }
    else if (result.getErrorMessage() != cancelledReason)
    {
        // An error equal to cancelledReason marks a load that was called off, and it gets no
        // alert.
        showLoadError (file, result.getErrorMessage());
    }
}

void TransportPanel::showLoadError (const juce::File& file, const juce::String& reason)
{
    // Gives the reason a capital first letter and a full stop: "unsupported format" becomes
    // "Unsupported format.".
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error loading file",
                                            "Unable to load audio file\n" + file.getFullPathName() + "\n\n"
                                                + reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".",
                                            "OK");
}

void TransportPanel::showNoOutputDevice()
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "No audio output device",
                                            "Velmar has no sound output to play through.\n\n"
                                            "Start a JACK server, or choose an output device under \"settings\", "
                                            "then press play again. Loading files and \"save output\" work "
                                            "without one.",
                                            "OK");
}
