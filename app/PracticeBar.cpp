/*
 * Links the practice commands, two buttons and the overview's loop and marker overlay to the
 * loaded file's session. perform adds loops and markers through editSession, plays or steps loops
 * by setting the overview's range, and drives the player's speed trainer. The player's load
 * notices store the old session before a load and open the new one after it. Only loop and marker
 * edits become undo steps. A practice window, made on first use, shows the same session and the
 * trainer's progress.
 */
#include "PracticeBar.h"

#include "EditHistory.h"
#include "OverviewPanel.h"
#include "SessionPlayback.h"
#include "TransportPanel.h"

namespace
{
using namespace CommandEntries;

// A press this close to a marker's tick, in pixels, is taken as a press on the marker.
constexpr int markerReachPixels = 5;
} // namespace

PracticeBar::PracticeBar (PanelContext panelContext, OverviewPanel& overviewPanel, juce::File settingsFolder,
                          SoundControls soundControls)
    : context (std::move (panelContext)),
      player (context.player),
      overview (overviewPanel),
      controls (std::move (soundControls)),
      sessions (
          settingsFolder, context.properties, controls.capture, [this] { sessionEdited(); }, context.showNotice),
      exchange (sessions, player, context.properties, controls.show, context.showNotice)
{
    std::vector<CommandEntry> commands {
        { addLoopCommand, "Add loop", "Keep the play range as a named loop", "Practice", { key ('l', command) } },
        { addMarkerCommand, "Add marker", "A marker at the play position", "Practice", { key ('m') } },
        { nextLoopCommand, "Next loop", "Play the loop after the current one", "Practice", { key ('.') } },
        { previousLoopCommand, "Previous loop", "Play the loop before the current one", "Practice", { key (',') } },
        { trainerCommand, "Speed trainer", "Switch the speed trainer on or off", "Practice", { key ('g') } },
        { practiceWindowCommand,
          "Practice window",
          "Loops, markers, the speed trainer and session files",
          "Practice",
          { key ('p', command) } },
        { exportSessionCommand, "Export session...", "Save this file's session as a .velmar file to share", "File", {} },
        { importSessionCommand, "Import session...", "Take the loops, markers and settings of a .velmar file", "File", {} },
    };

    static const char* const loopNames[] = { "Loop 1", "Loop 2", "Loop 3", "Loop 4", "Loop 5",
                                             "Loop 6", "Loop 7", "Loop 8", "Loop 9" };

    // Loops after the ninth get no command or key; currentMarks likewise numbers only the first
    // nine.
    for (int i = 0; i < 9; ++i)
        commands.push_back (
            { firstLoopCommand + i, loopNames[i], "Play this loop of the list", "Practice", { key ('1' + i) } });

    setCommands (std::move (commands));

    addLoopButton.setTooltip ("Keep the play range as a named loop; keys 1 to 9 play the loops");
    practiceButton.setTooltip ("Loops, markers, the speed trainer and session files");
    addLoopButton.onClick = [this] { context.commands.invokeDirectly (addLoopCommand, false); };
    practiceButton.onClick = [this] { context.commands.invokeDirectly (practiceWindowCommand, false); };
    // Stays disabled until a file has loaded successfully; loadFinished enables it.
    addLoopButton.setEnabled (false);

    addAndMakeVisible (addLoopButton);
    addAndMakeVisible (practiceButton);

    // The overview asks for the marks and for marker snapping through these callbacks, so it draws
    // from the current session.
    overview.setMarks ([this] { return currentMarks(); },
                       [this] (juce::int64 sample, int width) { return snapToMarker (sample, width); });
    player.addListener (this);
    context.music.addListener (this);
    // Hands the analysis a lookup into the sessions' stored analyses by file. The destructor
    // removes it before anything else, because it captures this.
    context.music.setStoredLookup ([this] (const juce::File& file) { return sessions.storedAnalysisFor (file); });
}

PracticeBar::~PracticeBar()
{
    context.music.setStoredLookup ({});
    context.music.removeListener (this);
    player.removeListener (this);
    // The window goes last, after the listeners that could reach it have been removed.
    practiceWindow = nullptr;
}

void PracticeBar::layOut (juce::Rectangle<int> strip)
{
    strip = strip.reduced (6, 0);
    // The top half of the strip holds the add-loop button and the rest the practice button, each
    // with 2 pixels off its top and bottom.
    addLoopButton.setBounds (strip.removeFromTop (strip.getHeight() / 2).reduced (0, 2));
    practiceButton.setBounds (strip.reduced (0, 2));
}

void PracticeBar::describeState (juce::CommandID id, juce::ApplicationCommandInfo& info)
{

    // The trainer command is ticked while a trainer is installed. Every command except it and the
    // practice window is active only while a session file is open.
    if (id == trainerCommand)
        info.setTicked (player.getTrainerProgress().installed);
    else if (id != practiceWindowCommand)
        info.setActive (sessions.hasFile());
}

bool PracticeBar::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;

    // Loop commands form a range of ids, tested before the switch; the offset from
    // firstLoopCommand is the loop's index.
    if (id >= firstLoopCommand && id <= lastLoopCommand)
    {
        playLoop (id - firstLoopCommand);
        return true;
    }

    switch (id)
    {
        case addLoopCommand: addLoop(); return true;
        case addMarkerCommand: addMarker(); return true;
        case nextLoopCommand: stepLoop (1); return true;
        case previousLoopCommand: stepLoop (-1); return true;
        case trainerCommand: setTraining (! player.getTrainerProgress().installed); return true;
        case practiceWindowCommand: showPractice(); return true;
        case exportSessionCommand: exchange.exportFromChooser(); return true;
        case importSessionCommand: exchange.importFromChooser(); return true;
        default: return false;
    }
}

void PracticeBar::addLoop()
{
    if (! player.hasWave())
        return;

    const auto rate = player.getWaveSampleRate();
    // Loops are kept in seconds, converted from the range's samples at the wave's rate.
    const TimeSpan span { SessionPlayback::secondsAt (player.getRangeStart(), rate),
                          SessionPlayback::secondsAt (player.getRangeEnd(), rate) };

    // A range equal to a stored loop and a full session are both refused with a notice, and
    // nothing is added.
    if (const auto existing = sessions.get().findLoop (span))
    {
        context.showNotice ("The play range is already the loop \"" + sessions.get().loops[*existing].name + "\"");
        return;
    }

    if (sessions.get().loops.size() >= Session::mostLoops)
    {
        context.showNotice ("A session holds at most " + juce::String ((int) Session::mostLoops) + " loops");
        return;
    }

    editSession ("add loop", [&] (Session& session) { session.addLoop (span); });
}

void PracticeBar::playLoop (int index)
{
    const auto& loops = sessions.get().loops;

    if (! player.hasWave() || index < 0 || index >= (int) loops.size())
        return;

    // A running transport starts again at the loop; freeze and pause end with it, as with play.
    if (player.isRunning())
    {
        player.setFreeze (false);
        player.setPaused (false);
    }

    juce::int64 start = 0, end = 0;

    // samplesOf fills start and end from the loop's seconds, or fails with a reason shown in the
    // notice; nothing else changes then.
    if (const auto covered = SessionPlayback::samplesOf (player, loops[(size_t) index].span, start, end);
        covered.failed())
    {
        context.showNotice ("The loop \"" + loops[(size_t) index].name
                            + "\" cannot be played: " + covered.getErrorMessage());
        return;
    }

    // The new range starts a fresh undo step rather than joining whatever gesture came before.
    context.history.beginGesture();
    overview.setRange (start, end);
}

void PracticeBar::stepLoop (int direction)
{
    const auto count = (int) sessions.get().loops.size();

    if (count == 0)
        return;

    // From no loop, "next" is the first and "previous" the last.
    const auto current = currentLoop();
    // Adding count keeps the sum non-negative before the modulo: with 3 loops, previous from loop
    // 0 gives (0 - 1 + 3) % 3 = 2, and next from loop 2 gives 0.
    const auto index = current ? (*current + direction + count) % count : (direction > 0 ? 0 : count - 1);
    playLoop (index);
}

std::optional<int> PracticeBar::currentLoop() const
{
    const auto marks = currentMarks();

    // The current loop is the first one whose samples match the play range exactly, as
    // currentMarks flags it.
    for (size_t i = 0; i < marks.spans.size(); ++i)
        if (marks.spans[i].current)
            return (int) i;

    return std::nullopt;
}

void PracticeBar::addMarker()
{
    if (! player.hasWave())
        return;

    if (sessions.get().markers.size() >= Session::mostMarkers)
    {
        context.showNotice ("A session holds at most " + juce::String ((int) Session::mostMarkers) + " markers");
        return;
    }

    // Stopped, the needle stands at the range start. The marker lands on the grid as a press on
    // the overview would, unless Alt is held.
    const auto needle = player.isRunning() ? player.getPlayPosition() : player.getRangeStart();
    const auto sample = overview.snapToGrid (needle, juce::ModifierKeys::currentModifiers);
    editSession ("add marker", [&] (Session& session)
                 { session.addMarker (SessionPlayback::secondsAt (sample, player.getWaveSampleRate())); });
}

void PracticeBar::seekToMarker (int index)
{
    const auto& markers = sessions.get().markers;

    if (! player.hasWave() || index < 0 || index >= (int) markers.size())
        return;

    // As a press on it: running, the play position jumps there; stopped, the range starts there.
    player.setStartOrSeek (SessionPlayback::sampleAt (markers[(size_t) index].position, player.getWaveSampleRate()));

    // Only a stopped transport changes the range, so only then is the overview told to show it.
    if (! player.isRunning())
        overview.showRange();
}

void PracticeBar::editSession (const juce::String& what, const std::function<void (Session&)>& change)
{
    // Only loops and markers go into the undo step, and its setter writes both back through
    // setMarks. The change is applied first, and the after state is read from the edited session.
    const Marks before { sessions.get().loops, sessions.get().markers };
    sessions.edit (change);

    context.history.beginGesture();
    context.history.record<Marks> (what, before, { sessions.get().loops, sessions.get().markers },
                                   [this] (const Marks& marks) { setMarks (marks); });
}

void PracticeBar::setMarks (const Marks& marks)
{
    // Goes through sessions.edit, so an undo or redo is stored in the session like any other edit.
    sessions.edit (
        [&] (Session& session)
        {
        session.loops = marks.loops;
        session.markers = marks.markers;
    });
}

juce::int64 PracticeBar::snapToMarker (juce::int64 sample, int width) const
{
    const auto rate = player.getWaveSampleRate();
    // Five pixels turned into seconds at the overview's scale: a 200-second wave drawn 1000 pixels
    // wide gives 200 * 5 / 1000 = 1 second. A width of 0 counts as 1.
    const auto reach = SessionPlayback::secondsAt (player.getLength(), rate) * markerReachPixels / juce::jmax (1, width);
    const auto& markers = sessions.get().markers;

    // A marker within reach gives back its own sample, so the press lands exactly on it; otherwise
    // the sample is returned unchanged.
    if (const auto near = sessions.get().markerNear (SessionPlayback::secondsAt (sample, rate), reach))
        return SessionPlayback::sampleAt (markers[*near].position, rate);

    return sample;
}

void PracticeBar::setTraining (bool shouldTrain)
{
    if (! shouldTrain)
    {
        player.stopTrainer();
        return;
    }

    // The settings take the song's tempo first. On failure the window is handed the player's
    // progress, so it shows the trainer as it is.
    if (const auto started = player.startTrainer (withSongTempo (sessions.get().trainer)); started.failed())
    {
        context.showNotice ("The trainer cannot start: " + started.getErrorMessage());
        trainerProgressed (player.getTrainerProgress());
        return;
    }

    // As "play" would: the transport starts, the trainer takes the run.
    if (! player.isRunning())
        context.commands.invokeDirectly (TransportPanel::playCommand, false);
}

void PracticeBar::setTrainerSettings (const TrainerSettings& settings)
{
    // Trainer settings are stored in the session but make no undo step.
    sessions.edit ([&] (Session& session) { session.trainer = settings; });

    // A trainer that runs starts over with what was changed.
    if (player.getTrainerProgress().installed)
        player.startTrainer (withSongTempo (settings));
}

TrainerSettings PracticeBar::withSongTempo (TrainerSettings settings) const
{
    // With a grid the clicks follow the song where the loop starts; the BPM field is for songs
    // without one.
    if (const auto& grid = context.music.getGrid(); grid.has_value() && player.hasWave())
    {
        // The offset to the first beat at or after the range start. For example, if beatFrom
        // (start, 0) gave 10.0 for a start of 10.2, beatFrom (start, 1) is taken instead, and a
        // beat there at 10.7 gives 0.5 seconds.
        const auto start = (double) player.getRangeStart() / player.getWaveSampleRate();
        const auto nearest = grid->beatFrom (start, 0);
        settings.songBpm = grid->bpmAt (start);
        settings.firstBeatSeconds = (nearest >= start ? nearest : grid->beatFrom (start, 1)) - start;
    }

    return settings;
}

void PracticeBar::trainerProgressed (const PassInterlude::Progress& progress)
{
    if (practiceWindow != nullptr)
        practiceWindow->getPanel().showProgress (progress);
}

void PracticeBar::showPractice()
{
    if (practiceWindow == nullptr)
    {
        // Made once and kept; later calls only refresh, show and raise it.
        practiceWindow = std::make_unique<PracticeWindow> (*this);
        context.attachKeys (*practiceWindow);
        practiceWindow->centreAroundComponent (getTopLevelComponent(), practiceWindow->getWidth(),
                                               practiceWindow->getHeight());
    }

    // Each show refreshes the panel and its trainer progress from the current session and player.
    practiceWindow->getPanel().refresh();
    practiceWindow->getPanel().showProgress (player.getTrainerProgress());
    practiceWindow->setVisible (true);
    practiceWindow->toFront (true);
}

void PracticeBar::setRememberingSessions (bool shouldRemember)
{
    sessions.setRemembering (shouldRemember);
    // Calls sessionEdited so the overview and the window redraw straight after the change.
    sessionEdited();
}

bool PracticeBar::exportSession (const juce::File& file)
{
    return exchange.exportSession (file);
}

bool PracticeBar::importSession (const juce::File& file)
{
    return exchange.importSession (file);
}

void PracticeBar::exportSessionFromChooser()
{
    exchange.exportFromChooser();
}

void PracticeBar::importSessionFromChooser()
{
    exchange.importFromChooser();
}

void PracticeBar::loadStarted (const juce::File&)
{
    // Another file (or this one at a new rate) is coming: this one's session is stored while its
    // wave is still the one in memory, and its trainer goes with it.
    sessions.store();
    player.stopTrainer();
}

void PracticeBar::loadFinished (const juce::File& file, const juce::Result& result)
{
    // A failed load leaves the session, the history and the button as they were; loadStarted has
    // already stored the previous session.
    if (! result.wasOk())
        return;

    const auto opened = sessions.open (file, SessionPlayback::waveSeconds (player));
    // sessionFile is set before analysisChanged runs, because its guard needs it to match the
    // analysis's file.
    sessionFile = file;
    analysisChanged();

    // A session found for the file brings back its sound controls.
    if (opened.session)
        controls.show (opened.session->sound);

    // Restoring a session is not a step to undo.
    context.history.clear();
    addLoopButton.setEnabled (true);
    // Shows whatever notice the open produced.
    context.showNotice (opened.notice);
}

void PracticeBar::analysisChanged()
{
    // The analysis of a file that has just been loaded may end before its session is open.
    if (context.music.getFile() != sessionFile || ! sessions.hasFile())
        return;

    // Only a stored analysis that differs from the session's is written, so repeated notices with
    // the same analysis change nothing.
    if (auto stored = context.music.toStore(); stored.has_value() && sessions.get().analysis != stored)
        sessions.edit ([&stored] (Session& session) { session.analysis = std::move (stored); });
}

void PracticeBar::sessionEdited()
{
    // This is the callback given to the sessions object in the constructor; setRememberingSessions
    // calls it too.
    overview.getOverlay().refresh();

    if (practiceWindow != nullptr)
        practiceWindow->getPanel().refresh();
}

SessionOverlay::Marks PracticeBar::currentMarks() const
{
    SessionOverlay::Marks marks;
    marks.waveLength = player.getLength();

    // No wave or no session file gives marks with no spans or ticks; waveLength is still set, and
    // it is 0 when there is no wave.
    if (marks.waveLength == 0 || ! sessions.hasFile())
        return marks;

    const auto rate = player.getWaveSampleRate();
    const auto& session = sessions.get();

    for (size_t i = 0; i < session.loops.size(); ++i)
    {
        const auto& loop = session.loops[i];
        const auto start = SessionPlayback::sampleAt (loop.span.start, rate),
                   end = SessionPlayback::sampleAt (loop.span.end, rate);
        // Only the first nine loops get a key prefix such as "1  ", matching the keys 1 to 9;
        // later ones show their name alone.
        const auto key = i < 9 ? juce::String ((int) i + 1) + "  " : juce::String();
        marks.spans.push_back (
            { key + loop.name, start, end, start == player.getRangeStart() && end == player.getRangeEnd() });
    }

    for (const auto& marker : session.markers)
        marks.ticks.push_back ({ marker.name, SessionPlayback::sampleAt (marker.position, rate) });

    return marks;
}
