/*
 * Builds the main window's content and joins its parts. The constructor hands every panel one
 * shared PanelContext (player, analysis, command manager, edit history, properties, a notice
 * callback and a key-attaching callback). It then chains the panels as command targets from
 * transport to keysAndMidi and registers all their commands. The content handles its own five
 * window commands and passes any other to transport through getNextCommandTarget. captureSound
 * reads the controls into SoundSettings for the practice bar, and showSound pushes them back. The
 * destructor stores the practice session before the audio shuts down and saves the properties
 * last.
 */
#include "MainContentComponent.h"

#include "AppLook.h"
#include "DeviceWindow.h"
#include "SessionPlayback.h"

namespace
{
using namespace CommandEntries;

// Milliseconds the mouse must rest before a tooltip shows, handed to the TooltipWindow built at
// the end of the constructor.
constexpr int tooltipDelayMs = 1000;

// A dropped path is resolved against the working directory; getChildFile returns an absolute path
// unchanged, so only relative paths change.
juce::File fileForPath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

// Members are built in their declaration order, so player, music, commands, history and properties
// exist before any panel takes its PanelContext, and overview exists before grid and practice,
// which are given it. The keysAndMidi callback sends each MIDI-driven value, as an id and a
// proportion, to both the configuration and the speed panel.
MainContentComponent::MainContentComponent (juce::File settingsFolder)
    : persistence (std::move (settingsFolder)),
      keys (commands, TransportPanel::playCommand),
      transport (panelContext(), { [this] { return deviceManager.getCurrentAudioDevice() != nullptr; },
                                   [this] { closeSettingsWindows(); }, audioSettingsCommand,
                                   [this] { return keys.isHoldingToPlay(); } }),
      configurations (panelContext(), resetCommand),
      speed (panelContext()),
      overview (panelContext()),
      grid (panelContext(), overview, TransportPanel::loopCommand),
      output (panelContext(), [this] { closeSettingsWindows(); }),
      practice (panelContext(), overview, persistence.getFolder(),
                { [this] { return captureSound(); }, [this] (const SoundSettings& s) { showSound (s); } }),
      keysAndMidi (commands, keys, deviceManager, persistence.getFolder(), midiTargets(),
                   [this] (int id, float proportion)
                   {
    configurations.showValue (id, proportion);
    speed.showValue (id, proportion);
      })
{
    // setSize already runs resized here, before any panel is a child, so the layout is done again
    // at the end of the constructor.
    setSize (1000, 512);
    // No inputs and two outputs; the saved device state is handed over as XML for the device
    // manager to restore.
    setAudioChannels (0, 2, persistence.loadDeviceSettings().get());
    AppLook::applyColours (appLookAndFeel);

    // The panels lie over one another across the whole window, each placing its own controls,
    // and the command chain runs through them in this order.
    transport.setNextCommandTarget (&configurations);
    configurations.setNextCommandTarget (&speed);
    speed.setNextCommandTarget (&overview);
    overview.setNextCommandTarget (&grid);
    grid.setNextCommandTarget (&output);
    output.setNextCommandTarget (&practice);
    practice.setNextCommandTarget (&keysAndMidi);

    // Later children lie in front of earlier ones, so practice is on top and overview at the back.
    for (auto* panel : std::initializer_list<juce::Component*> { &overview, &grid, &speed, &configurations, &transport,
                                                                 &output, &practice })
        addAndMakeVisible (panel);

    // Registering a target asks it for its command ids and their info, so the manager knows each
    // command's name, description and default keys.
    commands.registerAllCommandsForTarget (this);

    for (auto* target : std::initializer_list<juce::ApplicationCommandTarget*> {
             &transport, &configurations, &speed, &overview, &grid, &output, &practice, &keysAndMidi })
        commands.registerAllCommandsForTarget (target);

    // Runs only after every target has registered its commands, so the saved assignments are
    // matched against the full command set.
    keysAndMidi.load();
    // Overview is built before grid, so it cannot be given the grid at construction; the snap is
    // linked here instead.
    overview.setGridSnap ([this] (juce::int64 sample, const juce::ModifierKeys& mods)
                          { return grid.snapSample (sample, mods); });

    // Commands go to this window's panels whichever window has the focus.
    commands.setFirstCommandTarget (this);

    // The tooltip window is a child of this content; resized skips it so it is not stretched over
    // the window.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    persistence.loadProperties (properties);
    // The look and feel is set only once every panel has been added.
    setLookAndFeel (&appLookAndFeel);
    resized();
}

// The practice session is stored first, while the player still holds the loaded file.
// shutdownAudio then stops the device, so getNextAudioBlock no longer reaches the player while
// members are destroyed. The look and feel is cleared before appLookAndFeel goes, and the
// properties are saved last.
MainContentComponent::~MainContentComponent()
{
    practice.storeSession();
    shutdownAudio();
    setLookAndFeel (nullptr);
    tooltipWindow = nullptr;
    closeSettingsWindows();
    // Clears the manager's pointer to this content while the content is destroyed.
    commands.setFirstCommandTarget (nullptr);
    persistence.saveProperties (properties);
}

void MainContentComponent::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    // Only the content's own five commands; each panel reports its own through its registration.
    ids.addArray ({ audioSettingsCommand, undoCommand, redoCommand, resetCommand, quitCommand });
}

void MainContentComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const std::vector<CommandEntry> entries = {
        { audioSettingsCommand, "Audio settings...", "The audio device and its settings", "Edit", { key ('a') } },
        { undoCommand,
          "Undo",
          "Undo the last change of the range, the loops and markers or the controls",
          "Edit",
          { key ('z', command) } },
        { redoCommand, "Redo", "Redo what was undone", "Edit", { key ('z', commandShift) } },
        { resetCommand,
          "Reset",
          "Pitch, formant, speed and mix back to none and the whole file as the range",
          "Edit",
          { key ('r') } },
        { quitCommand, "Quit", "Quit Velmar", "File", { key ('q', command) } },
    };

    CommandEntries::describe (entries, id, info);

    // The device settings are greyed out while the player is running.
    if (id == audioSettingsCommand)
        info.setActive (! player.isRunning());
}

bool MainContentComponent::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case audioSettingsCommand: showAudioSettings(); return true;
        case undoCommand: history.undo(); return true;
        case redoCommand: history.redo(); return true;
        case resetCommand:
            // One step: every control and the range back as they were before the reset.
            history.beginGesture();
            configurations.reset();
            speed.reset();
            overview.resetRange();
            return true;
        // getInstance is null when no JUCEApplication runs, as when the content is built on its
        // own; quit then does nothing but still counts as handled.
        case quitCommand:
            if (auto* app = juce::JUCEApplication::getInstance())
                app->systemRequestedQuit();
            return true;
        // Returning false lets the manager pass the command on to the next target, transport.
        default: return false;
    }
}

// Every strip below is taken with removeFrom*/reduced, which never give a size below zero,
// so the layout holds for any window size down to 0 x 0.
void MainContentComponent::resized()
{
    // Every panel is stretched over the whole window and places its own controls in the strips
    // handed out below.
    for (auto* panel : getChildren())
        if (panel != tooltipWindow.get())
            panel->setBounds (getLocalBounds());

    auto area = getLocalBounds();
    // The bottom 290 px hold the controls; overview and grid share the same area above. With the
    // start size of 1000 x 512, that area is 222 px high.
    auto controlArea = area.removeFromBottom (290);
    overview.layOut (area);
    grid.layOut (area);

    // After 8 px off each end, 274 px remain. The pitch, formant and speed rows take 55 px each,
    // and the part row takes 30 px, which leaves 79 px for the lower area at 512 px height.
    controlArea.removeFromBottom (8);
    controlArea.removeFromTop (8);
    const auto pitchRow = controlArea.removeFromTop (55);
    const auto formantRow = controlArea.removeFromTop (55);
    configurations.layOutRows (pitchRow, formantRow, getWidth());
    speed.layOutRow (controlArea.removeFromTop (55), getWidth());
    configurations.layOutPartRow (controlArea.removeFromTop (30));

    auto lowerArea = controlArea;
    lowerArea.removeFromLeft (4);
    // The right third goes to practice, the A/B selection and the output buttons; the left two
    // thirds keep a 48 px button row at the bottom.
    auto rightBlock = lowerArea.removeFromRight (lowerArea.getWidth() / 3);
    auto buttonRow = lowerArea.removeFromBottom (48);

    // The row's right part holds "naturalise" and "reset", in the same proportions at any width.
    auto configurationButtons = buttonRow.removeFromRight (buttonRow.getWidth() * 180 / 664).reduced (5);
    const auto naturaliseArea = configurationButtons.removeFromLeft (configurationButtons.getWidth() * 100 / 170);
    configurationButtons.removeFromLeft (10);
    configurations.layOutButtons (naturaliseArea, configurationButtons);
    transport.layOutRow (buttonRow);

    // From the left: practice 80 px, the A/B column 30 px, the selection's second column 70 px,
    // then a 16 px margin on the right, with the rest going to output.
    rightBlock = rightBlock.reduced (0, 4);
    practice.layOut (rightBlock.withWidth (juce::jmin (80, rightBlock.getWidth())));
    rightBlock.removeFromLeft (80);
    const auto abColumn = rightBlock.removeFromLeft (30);
    configurations.layOutSelection (abColumn, rightBlock.removeFromLeft (70));
    rightBlock.removeFromRight (16);
    output.layOut (rightBlock);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    // The gradient starts 200 px above the bottom, or at the top if the window is lower, and runs
    // 232 px down. Example: at 512 px height it runs from 312 to 544, past the bottom edge.
    const auto height = (float) getHeight();
    const auto gradientTop = height - juce::jmin (height, 200.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c465a), 0.0f, gradientTop, juce::Colour (0xff000010),
                                             0.0f, gradientTop + 232.0f, false));
    g.fillAll();
}

void MainContentComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    player.prepareToPlay (samplesPerBlockExpected, sampleRate);
}

// Audio thread: the player renders; nothing else happens here.
void MainContentComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    player.getNextAudioBlock (block);
}

void MainContentComponent::releaseResources()
{
    player.releaseResources();
}

bool MainContentComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first dropped file counts, and transport decides whether it can be opened.
    return ! files.isEmpty() && transport.canOpen (fileForPath (files[0]));
}

void MainContentComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // The check is repeated on the drop, so a file transport cannot open is ignored.
    if (isInterestedInFileDrag (files))
        openFile (fileForPath (files[0]));
}

// Runs whenever the content is put into a window or taken out of one; without a parent,
// getTopLevelComponent is the content itself.
void MainContentComponent::parentHierarchyChanged()
{
    // The keys listen on the window the content lies in, so they work wherever the focus is in it.
    keys.attachTo (*getTopLevelComponent());
}

// Any open settings window is closed first, so at most one is tracked. The keys are attached to
// the new window so shortcuts still work in it, and the device state is saved through the callback
// given to DeviceWindow::open.
void MainContentComponent::showAudioSettings()
{
    closeSettingsWindows();
    auto* window = DeviceWindow::open (
        deviceManager, [this] { persistence.saveDeviceSettings (deviceManager); }, appLookAndFeel);
    keys.attachTo (*window);
    settingsWindows.add (window);
}

// A window that already closed itself leaves a null SafePointer, and deleting null does nothing.
void MainContentComponent::closeSettingsWindows()
{
    for (auto& window : settingsWindows)
        delete window.getComponent();

    settingsWindows.clear();
}

// Counts the windows still alive; pointers to windows closed by the user stay in the array until
// closeSettingsWindows clears it.
int MainContentComponent::getNumOpenSettingsWindows() const
{
    int open = 0;

    for (auto& window : settingsWindows)
        if (window != nullptr)
            ++open;

    return open;
}

// Called once for each panel from the initializer list; every context refers to the same members.
PanelContext MainContentComponent::panelContext()
{
    return { player,
             music,
             commands,
             history,
             properties,
             [this] (const juce::String& line)
             {
        // Empty notice lines are dropped rather than shown on the overview's overlay.
        if (line.isNotEmpty())
            overview.getOverlay().showNotice (line);
            },
             [this] (juce::Component& window) { keys.attachTo (window); } };
}

// Each target is either continuous, taking a proportion, or a press, taking pressed or released.
// The actions call only the *FromAnyThread entry points, since they run on the thread that
// receives the MIDI message.
std::vector<MidiRouter::Target> MainContentComponent::midiTargets()
{
    using Request = Player::Request;
    using Kind = MidiRouter::Kind;
    const auto continuous = [] (int id, std::function<void (float)> set) {
        return MidiRouter::Target { id, Kind::continuous, std::move (set), {} };
    };
    const auto press = [] (int id, std::function<void (bool)> act) {
        return MidiRouter::Target { id, Kind::press, {}, std::move (act) };
    };

    return {
        press (TransportPanel::playCommand,
               [this] (bool pressed)
               {
        // With hold-to-play, a press plays and a release pauses; otherwise only a press counts and
        // toggles, and the release is ignored.
        if (keys.isHoldingToPlay())
            player.requestFromAnyThread (pressed ? Request::play : Request::pause);
        else if (pressed)
            player.requestFromAnyThread (Request::toggle);
        }),
        press (TransportPanel::pauseCommand,
               [this] (bool pressed)
               {
        // Each press flips between pause and play; releases are ignored.
        if (pressed)
            player.requestFromAnyThread (player.isPaused() ? Request::play : Request::pause);
        }),
        press (TransportPanel::stopCommand,
               [this] (bool pressed)
               {
        if (pressed)
            player.requestFromAnyThread (Request::stop);
        }),
        continuous (ConfigurationPanel::pitchControlCommand, [this] (float p)
                    { configurations.applyFromAnyThread (ConfigurationPanel::pitchControlCommand, p); }),
        continuous (ConfigurationPanel::formantControlCommand, [this] (float p)
                    { configurations.applyFromAnyThread (ConfigurationPanel::formantControlCommand, p); }),
        continuous (ConfigurationPanel::mixControlCommand,
                    [this] (float p) { configurations.applyFromAnyThread (ConfigurationPanel::mixControlCommand, p); }),
        continuous (ConfigurationPanel::partPositionControlCommand, [this] (float p)
                    { configurations.applyFromAnyThread (ConfigurationPanel::partPositionControlCommand, p); }),
        continuous (SpeedPanel::speedControlCommand,
                    [this] (float p) { speed.applyFromAnyThread (SpeedPanel::speedControlCommand, p); }),
        };
}

// Builds the settings the practice bar stores: speed, both configurations, looping and the play
// range.
SoundSettings MainContentComponent::captureSound() const
{
    SoundSettings sound;
    sound.speedPercent = speed.getSpeedPercent();
    configurations.captureInto (sound);
    sound.loop = transport.isLooping();

    const auto rate = player.getWaveSampleRate();
    const auto start = player.getRangeStart(), end = player.getRangeEnd();

    // A range is stored only when it is narrower than the whole file. Example at 44100 Hz: start
    // 44100 and end at the full length gives a range from 1.0 s to the end; start 0 and end at the
    // full length leaves the range empty.
    if (start > 0 || end < player.getLength())
        sound.range = TimeSpan { SessionPlayback::secondsAt (start, rate), SessionPlayback::secondsAt (end, rate) };

    return sound;
}

void MainContentComponent::showSound (const SoundSettings& sound)
{
    // The controls are shown before the sound is applied to the player.
    configurations.showFrom (sound);
    speed.showSpeedPercent (sound.speedPercent);
    transport.showLooping (sound.loop);
    SessionPlayback::applySound (player, sound);
    // A range that cannot be applied only raises a notice; the sound settings set above stay
    // applied.
    if (const auto applied = SessionPlayback::applyRange (player, sound.range); applied.failed())
        overview.getOverlay().showNotice ("The session's play range cannot be used: " + applied.getErrorMessage());

    // The overview is redrawn for the range the player now holds, whether or not the new one was
    // applied.
    overview.showRange();
}
