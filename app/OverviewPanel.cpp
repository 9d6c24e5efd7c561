/*
 * Builds the overview from a Waveform with a load progress panel, an analysis progress panel, a
 * marker overlay, a times readout and a scroll bar laid over it, and turns mouse, wheel and key
 * commands into calls on the player and on the waveform's view. The constructor registers the
 * commands and listens to the player and the music analysis; the destructor stops listening. Range
 * edits made while stopped, and those made through setRange, pass through recordRange, which
 * redraws the markers and records the old and new range as one "range" step of history. A finished
 * load clears that history and rebuilds the waveform, range, grid and readout.
 */
#include "OverviewPanel.h"

#include "EditHistory.h"

#include <cmath>
#include <limits>

namespace
{
using namespace CommandEntries;

// A nudge of a range edge: 10 ms, or 100 ms with Shift.
constexpr double nudgeSeconds = 0.01, bigNudgeSeconds = 0.1;

// A wheel's notch gives about 0.125 here; one notch zooms one step.
constexpr double wheelNotch = 0.125;
constexpr int scrollBarHeight = 12;
// In pixels; layOut shrinks this box when the overview is smaller.
constexpr int analysisProgressWidth = 300, analysisProgressHeight = 84;
constexpr int timesWidth = 600;
} // namespace

// Each progress panel gets a function that reads progress and one that cancels. The readout gets a
// callback into setRange, so a range it sets becomes an undo step like any other.
OverviewPanel::OverviewPanel (PanelContext panelContext)
    : context (std::move (panelContext)),
      player (context.player),
      loadProgress ([this] { return player.getLoadProgress(); }, [this] { player.cancelLoad(); }),
      analysisProgress ([this] { return context.music.getProgress(); }, [this] { context.music.cancel(); }),
      times (context.player, context.music, [this] (juce::int64 start, juce::int64 end) { setRange (start, end); })
{
    // Fills in the "Range" category and a single key for the eight commands that nudge a range
    // edge.
    const auto edge = [] (CommandIDs id, const char* name, const char* description, juce::KeyPress keyPress) {
        return CommandEntry { id, name, description, "Range", { keyPress } };
    };

    // These IDs are the ones perform switches on.
    setCommands ({
        { seekBackCommand, "Back 5 s", "Seek 5 seconds back", "Play", { key (juce::KeyPress::leftKey) } },
        { seekForwardCommand, "Forward 5 s", "Seek 5 seconds forward", "Play", { key (juce::KeyPress::rightKey) } },
        { seekBackShortCommand, "Back 1 s", "Seek 1 second back", "Play", { key (juce::KeyPress::leftKey, shift) } },
        { seekForwardShortCommand, "Forward 1 s", "Seek 1 second forward", "Play", { key (juce::KeyPress::rightKey, shift) } },
        { toRangeStartCommand,
          "To range start",
          "Back to the start of the play range",
          "Play",
          { key (juce::KeyPress::homeKey) } },
        edge (startEarlierCommand, "Range start 10 ms earlier", "Move the start of the play range 10 ms earlier",
              key ('[')),
        edge (startLaterCommand, "Range start 10 ms later", "Move the start of the play range 10 ms later", key (']')),
        edge (startEarlierMoreCommand, "Range start 100 ms earlier", "Move the start of the play range 100 ms earlier",
              key ('{', shift)),
        edge (startLaterMoreCommand, "Range start 100 ms later", "Move the start of the play range 100 ms later",
              key ('}', shift)),
        edge (endEarlierCommand, "Range end 10 ms earlier", "Move the end of the play range 10 ms earlier", key (';')),
        edge (endLaterCommand, "Range end 10 ms later", "Move the end of the play range 10 ms later", key ('\'')),
        edge (endEarlierMoreCommand, "Range end 100 ms earlier", "Move the end of the play range 100 ms earlier",
              key (':', shift)),
        edge (endLaterMoreCommand, "Range end 100 ms later", "Move the end of the play range 100 ms later",
              key ('"', shift)),
        { zoomInCommand, "Zoom in", "Zoom the overview in around the needle", "View", { key ('='), key ('+', shift) } },
        { zoomOutCommand, "Zoom out", "Zoom the overview out around the needle", "View", { key ('-') } },
        { zoomToRangeCommand, "Zoom to range", "Show the play range across the whole overview", "View", { key ('e') } },
        { showWholeCommand, "Whole file", "Show the whole file in the overview", "View", { key ('e', shift) } },
    });

    addAndMakeVisible (waveform);
    // Over the overview while a file loads, or its music is analysed; hidden otherwise.
    addChildComponent (loadProgress);
    addChildComponent (analysisProgress);
    analysisProgress.setCaption ("Finding the beat and the key...");
    overlay.attachTo (waveform);
    // Shown once a file is in memory.
    addChildComponent (times);
    // Shown while the view is zoomed.
    addChildComponent (scrollBar);
    // Auto-hide is off because viewChanged alone decides visibility, from whether the view is
    // zoomed.
    scrollBar.addListener (this);
    scrollBar.setAutoHide (false);
    // Each zoom or scroll of the view comes back here, so the scroll bar and overlay follow it.
    waveform.onViewChanged = [this] { viewChanged(); };

    waveform.setPositionSource (
        [this]() -> std::optional<juce::int64>
        {
        // While stopped the needle has no play position to follow, so none is given.
        if (! player.isRunning())
            return std::nullopt;

        return player.getPlayPosition();
        });

    // The overview hands its presses on to its parent; only where the controls are is the
    // window's, so everywhere else the presses fall through to the panels beneath.
    player.addListener (this);
    // Registered once the children exist; the destructor removes both listeners.
    context.music.addListener (this);
}

OverviewPanel::~OverviewPanel()
{
    context.music.removeListener (this);
    player.removeListener (this);
}

// The marker snap is used only on a press, never on a drag (see handlePress).
void OverviewPanel::setMarks (std::function<SessionOverlay::Marks()> source,
                              std::function<juce::int64 (juce::int64, int)> snap)
{
    overlay.setSource (std::move (source));
    snapToMarker = std::move (snap);
}

// Used on presses and drags alike, but only when the marker snap left the sample where it was.
void OverviewPanel::setGridSnap (std::function<juce::int64 (juce::int64, const juce::ModifierKeys&)> snap)
{
    gridSnap = std::move (snap);
}

void OverviewPanel::layOut (juce::Rectangle<int> area)
{
    // The 4-pixel inset is the margin handlePress still accepts on either side of the overview.
    waveform.setBounds (area.reduced (4));
    loadProgress.setBounds (
        waveform.getBounds().withSizeKeepingCentre (juce::jmin (waveform.getWidth(), ProgressPanel::preferredWidth),
                                                    juce::jmin (waveform.getHeight(), ProgressPanel::preferredHeight)));
    auto corner = waveform.getBounds().reduced (8);
    // The analysis progress sits in the top-right corner, 8 px in: an 800 by 200 overview gives a
    // 784 by 184 corner and a 300 by 84 box at its top right.
    analysisProgress.setBounds (corner.removeFromTop (juce::jmin (corner.getHeight(), analysisProgressHeight))
                                    .removeFromRight (juce::jmin (corner.getWidth(), analysisProgressWidth)));
    // A copy of the bounds, so the scroll bar takes the bottom 12 px and the readout the strip
    // just above it, at most 600 px wide from the left.
    auto foot = waveform.getBounds();
    scrollBar.setBounds (foot.removeFromBottom (scrollBarHeight));
    times.setBounds (foot.removeFromBottom (TimesReadout::preferredHeight + 2)
                         .removeFromLeft (juce::jmin (foot.getWidth(), timesWidth))
                         .reduced (2, 1));

    // With no wave there are no range markers to draw.
    if (player.hasWave())
        showRange();
}

void OverviewPanel::viewChanged()
{
    const auto& view = waveform.getView();
    scrollBar.setVisible (view.isZoomed());
    // The scroll bar counts in samples: its limits are the whole wave, its thumb the visible part.
    // No notification is sent, so setting it does not bounce back into scrollBarMoved and scroll
    // the view again.
    scrollBar.setRangeLimits (0.0, view.getWholeSamples(), juce::dontSendNotification);
    scrollBar.setCurrentRange (view.getFirstSample(), view.getVisibleSamples(), juce::dontSendNotification);
    scrollBar.setSingleStepSize (view.getVisibleSamples() / 10.0);
    overlay.refresh();
}

void OverviewPanel::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    waveform.scrollTo (newRangeStart);
}

juce::int64 OverviewPanel::needleSample() const
{
    return player.isRunning() ? player.getPlayPosition() : player.getRangeStart();
}

// Ignored until a wave is loaded.
void OverviewPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! player.hasWave())
        return;

    const auto& view = waveform.getView();
    // Sideways motion is the wheel's horizontal delta, or its vertical one with Shift held.
    const auto sideways = wheel.deltaX != 0.0f ? wheel.deltaX : (e.mods.isShiftDown() ? wheel.deltaY : 0.0f);

    if (sideways != 0.0f)
    {
        // One notch scrolls a tenth of the visible samples: with 48000 visible, a deltaX of 0.125
        // moves the first sample 4800 earlier.
        waveform.scrollTo (view.getFirstSample() - sideways / wheelNotch * view.getVisibleSamples() / 10.0);
        return;
    }

    const auto x = e.getEventRelativeTo (&waveform).position.x;
    // The zoom factor is zoomStep to the power of notches: one notch up gives 1.5, two give 2.25,
    // one down gives 1/1.5. The mouse position is taken relative to the waveform because the event
    // may carry this panel's coordinates.
    waveform.zoomAround (waveform.sampleAtPixel (x), std::pow (zoomStep, wheel.deltaY / wheelNotch));
}

void OverviewPanel::analysisChanged()
{
    auto& music = context.music;
    // Shown, and brought in front, only while an analysis runs.
    analysisProgress.setVisible (music.isAnalysing());

    if (music.isAnalysing())
        analysisProgress.toFront (false);

    std::vector<Waveform::GridMark> marks;

    // With no grid an empty list is set, which takes the beat marks away.
    if (const auto& grid = music.getGrid())
    {
        const auto rate = player.getWaveSampleRate();

        // Beat times become samples at the wave's rate, rounded: 0.5 s at 44100 Hz is sample
        // 22050. Only a bar's first beat carries its bar number; the others carry 0.
        for (const auto& beat : grid->getBeats())
            marks.push_back ({ (juce::int64) std::llround (beat.seconds * rate), beat.beat == 1 ? beat.bar : 0 });
    }

    waveform.setGrid (std::move (marks));
}

void OverviewPanel::describeState (juce::CommandID, juce::ApplicationCommandInfo& info)
{
    // Every one of this panel's commands needs a loaded wave.
    info.setActive (player.hasWave());
}

bool OverviewPanel::perform (const InvocationInfo& info)
{
    // With no wave the command counts as handled but does nothing.
    if (! player.hasWave())
        return true;

    // Each command opens a new gesture in the history before it acts.
    context.history.beginGesture();

    switch (info.commandID)
    {
        case seekBackCommand: seekBy (-5.0); return true;
        case seekForwardCommand: seekBy (5.0); return true;
        case seekBackShortCommand: seekBy (-1.0); return true;
        case seekForwardShortCommand: seekBy (1.0); return true;
        case toRangeStartCommand:
            // Stopped, the needle already stands at the range start, so nothing moves.
            if (player.isRunning())
                player.setStartOrSeek (player.getRangeStart());
            return true;
        case startEarlierCommand: moveEdge (true, -nudgeSeconds); return true;
        case startLaterCommand: moveEdge (true, nudgeSeconds); return true;
        case startEarlierMoreCommand: moveEdge (true, -bigNudgeSeconds); return true;
        case startLaterMoreCommand: moveEdge (true, bigNudgeSeconds); return true;
        case endEarlierCommand: moveEdge (false, -nudgeSeconds); return true;
        case endLaterCommand: moveEdge (false, nudgeSeconds); return true;
        case endEarlierMoreCommand: moveEdge (false, -bigNudgeSeconds); return true;
        case endLaterMoreCommand: moveEdge (false, bigNudgeSeconds); return true;
        case zoomInCommand: waveform.zoomAround (needleSample(), zoomStep); return true;
        case zoomOutCommand: waveform.zoomAround (needleSample(), 1.0 / zoomStep); return true;
        case zoomToRangeCommand: waveform.showSamples (player.getRangeStart(), player.getRangeEnd()); return true;
        case showWholeCommand: waveform.showWhole(); return true;
        // Not one of this panel's commands.
        default: return false;
    }
}

void OverviewPanel::seekBy (double seconds)
{
    // Seconds become whole samples: 5 s at 48000 Hz is 240000.
    const auto delta = (juce::int64) std::llround (seconds * player.getWaveSampleRate());

    if (player.isRunning())
    {
        // A seek stays inside the play range, which is what plays.
        const auto start = player.getRangeStart(), last = juce::jmax (start, player.getRangeEnd() - 1);
        // Clamped to the last sample before the end: with range 1000 to 2000 and position 1900, a
        // 5 s step forward lands on 1999. The jmax keeps start as the bound when the range is
        // empty.
        player.setStartOrSeek (juce::jlimit (start, last, player.getPlayPosition() + delta));
        return;
    }

    // Stopped, the needle stands at the range start: it moves, as a press on the overview does.
    const auto before = currentRange();
    // Floored at sample 0; unlike the running case this is an undoable range change.
    player.setStartOrSeek (juce::jmax ((juce::int64) 0, player.getRangeStart() + delta));
    recordRange (before);
}

void OverviewPanel::moveEdge (bool startEdge, double seconds)
{
    const auto before = currentRange();
    // A 10 ms nudge at 44100 Hz is 441 samples.
    const auto delta = (juce::int64) std::llround (seconds * player.getWaveSampleRate());

    // An edge stops one sample short of the other, so the range never empties.
    if (startEdge)
        player.setRangeStart (juce::jlimit ((juce::int64) 0, before.second - 1, before.first + delta));
    else
        player.setRangeEnd (juce::jlimit (before.first + 1, player.getLength(), before.second + delta));

    recordRange (before);
}

void OverviewPanel::setRange (juce::int64 start, juce::int64 end)
{
    const auto before = currentRange();
    player.setPlayRange (start, end);
    recordRange (before);
}

void OverviewPanel::resetRange()
{
    setRange (0, player.getLength());
}

// Redraws first, then records the range before and after; the function handed to the history puts
// a stored pair back into the player and redraws it.
void OverviewPanel::recordRange (Range before)
{
    showRange();
    context.history.record<Range> ("range", before, currentRange(),
                                   [this] (const Range& range)
                                   {
        player.setPlayRange (range.first, range.second);
        showRange();
    });
}

void OverviewPanel::showRange()
{
    waveform.setStartMarker (player.getRangeStart());
    waveform.setEndMarker (player.getRangeEnd());
    waveform.repaint();
    overlay.refresh();
}

void OverviewPanel::mouseDown (const juce::MouseEvent& e)
{
    // Cleared on each press, so an earlier middle-button drag cannot carry over into this one.
    middleDragFirstSample.reset();

    if (e.mods.isMiddleButtonDown())
    {
        // A middle-button press only starts panning the view: no gesture and no range change.
        middleDragFirstSample = waveform.getView().getFirstSample();
        return;
    }

    context.history.beginGesture();
    handlePress (e, false);
}

void OverviewPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (middleDragFirstSample.has_value())
    {
        const auto& view = waveform.getView();
        // Samples per pixel of the view: 96000 visible over 800 px is 120, so dragging 10 px right
        // shows from 1200 samples earlier. The width is at least 1 to avoid dividing by zero.
        const auto samplesPerPixel = view.getVisibleSamples() / juce::jmax (1, view.getWidth());
        waveform.scrollTo (*middleDragFirstSample - e.getDistanceFromDragStartX() * samplesPerPixel);
        return;
    }

    handlePress (e, true);
}

// The overview hands its own events on unchanged, so x and y are relative to whichever
// component the event arrived at.
void OverviewPanel::handlePress (const juce::MouseEvent& e, bool isDrag)
{
    const auto waveLength = player.getLength();

    if (waveLength <= 0)
        return;

    const auto x = (int) e.position.x;
    const auto y = (int) e.position.y;
    const auto bounds = waveform.getBounds();
    const auto left = bounds.getX(), top = bounds.getY();

    const bool inside = left - 4 <= x && x < left + juce::jmax (bounds.getWidth() + 8, 0) - 4 && top <= y
                        && y < top + juce::jmax (bounds.getHeight(), 0);

    // A zero-width overview maps no pixel to a sample.
    const auto w = juce::jmax (bounds.getWidth(), 0);

    if (! inside || w == 0)
        return;

    // Measured from 4 px left of the overview, the margin the inside test accepts; a drag is held
    // within 0 to the width.
    auto rel = x - (left - 4);

    if (isDrag)
        rel = juce::jlimit (0, w, rel);

    auto s = waveform.sampleAtPixel (rel);

    // A marker is in reach within the same pixels at any zoom: the snap is told how wide the whole
    // wave is at this one.
    const auto& view = waveform.getView();
    // The width the whole wave would have at this zoom: 800 px showing 48000 of 480000 samples
    // gives 8000 px. It is capped at the int maximum so a deep zoom cannot overflow.
    const auto wholeWidth = (int) juce::jmin ((double) std::numeric_limits<int>::max(),
                                              (double) w * (double) waveLength / view.getVisibleSamples());

    // A marker in reach wins over the grid.
    const auto unsnapped = s;

    if (! isDrag && snapToMarker != nullptr)
        s = snapToMarker (s, wholeWidth);

    // If the marker snap happens to return the sample unchanged, the grid snap still applies.
    if (s == unsnapped && gridSnap != nullptr)
        s = gridSnap (s, e.mods);

    if (player.isRunning())
    {
        // A press outside the range jumps to the range start.
        const auto start = player.getRangeStart(), end = player.getRangeEnd();
        // An end of 0 never counts as outside, so then the press seeks to where it landed.
        player.setStartOrSeek (end > 0 && (s < start || s > end) ? start : s);
        return;
    }

    // Taken before any change, so the whole press or drag is one step of undo.
    const auto before = currentRange();

    if (isDrag)
    {
        // A drag before the range start moves the start; anywhere else it moves the end.
        if (s < player.getRangeStart())
            player.setStartOrSeek (s);
        else
            player.setRangeEnd (s);
    }
    else if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        // The right button or Ctrl sets the range end; a plain press sets the start. Both are
        // floored at 0.
        player.setRangeEnd (juce::jmax (s, (juce::int64) 0));
    }
    else
    {
        player.setStartOrSeek (juce::jmax (s, (juce::int64) 0));
    }

    recordRange (before);
}

void OverviewPanel::loadStarted (const juce::File& file)
{
    // The caption names the file being loaded, and the panel is put in front of the overview.
    loadProgress.setCaption ("Loading " + file.getFileName() + "...");
    loadProgress.setVisible (true);
    loadProgress.toFront (false);
}

void OverviewPanel::loadFinished (const juce::File&, const juce::Result& result)
{
    // Kept visible while another load is still running.
    if (! player.isLoading())
        loadProgress.setVisible (false);

    // After a failed load the overview keeps what it showed before.
    if (result.wasOk())
    {
        // Another file's range and edits are not this one's to undo.
        context.history.clear();
        fileName = player.getCurrentFile().getFileName();
        waveform.buildOverview (player.getWave(), fileName);
        showRange();
        analysisChanged();
        times.setVisible (true);
        times.refresh();
    }
}
