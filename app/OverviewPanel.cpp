#include "OverviewPanel.h"

#include "EditHistory.h"

namespace
{
using namespace CommandSpecs;

juce::int64 sampleAtPixel (double pixel, juce::int64 waveLength, int width)
{
    return (juce::int64) (pixel * (double) waveLength / (double) width);
}

// A nudge of a range edge: 10 ms, or 100 ms with Shift.
constexpr double nudgeSeconds = 0.01, bigNudgeSeconds = 0.1;
} // namespace

OverviewPanel::OverviewPanel (PanelContext panelContext)
    : context (std::move (panelContext)),
      player (context.player),
      loadProgress ([this] { return player.getLoadProgress(); }, [this] { player.cancelLoad(); })
{
    const auto edge = [] (CommandIDs id, const char* name, const char* description, juce::KeyPress keyPress) {
        return CommandSpec { id, name, description, "Range", { keyPress } };
    };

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
    });

    addAndMakeVisible (waveform);
    // Over the overview while a file loads, hidden otherwise.
    addChildComponent (loadProgress);
    overlay.attachTo (waveform);

    waveform.setPositionSource (
        [this]() -> std::optional<juce::int64>
        {
        if (! player.isRunning())
            return std::nullopt;

        return player.getPlayPosition();
        });

    // The overview hands its presses on to its parent; only where the controls are is the
    // window's, so everywhere else the presses fall through to the panels beneath.
    player.addListener (this);
}

OverviewPanel::~OverviewPanel()
{
    player.removeListener (this);
}

void OverviewPanel::setMarks (std::function<SessionOverlay::Marks()> source,
                              std::function<juce::int64 (juce::int64, int)> snap)
{
    overlay.setSource (std::move (source));
    snapToMarker = std::move (snap);
}

void OverviewPanel::layOut (juce::Rectangle<int> area)
{
    waveform.setBounds (area.reduced (4));
    loadProgress.setBounds (
        waveform.getBounds().withSizeKeepingCentre (juce::jmin (waveform.getWidth(), ProgressPanel::preferredWidth),
                                                    juce::jmin (waveform.getHeight(), ProgressPanel::preferredHeight)));

    if (player.hasWave())
    {
        waveform.buildOverview (player.getWave(), fileName);
        showRange();
    }
}

void OverviewPanel::describeState (juce::CommandID, juce::ApplicationCommandInfo& info)
{
    info.setActive (player.hasWave());
}

bool OverviewPanel::perform (const InvocationInfo& info)
{
    if (! player.hasWave())
        return true;

    context.history.beginGesture();

    switch (info.commandID)
    {
        case seekBackCommand: seekBy (-5.0); return true;
        case seekForwardCommand: seekBy (5.0); return true;
        case seekBackShortCommand: seekBy (-1.0); return true;
        case seekForwardShortCommand: seekBy (1.0); return true;
        case toRangeStartCommand:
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
        default: return false;
    }
}

void OverviewPanel::seekBy (double seconds)
{
    const auto delta = (juce::int64) std::llround (seconds * player.getWaveSampleRate());

    if (player.isRunning())
    {
        // A seek stays inside the play range, which is what plays.
        const auto start = player.getRangeStart(), last = juce::jmax (start, player.getRangeEnd() - 1);
        player.setStartOrSeek (juce::jlimit (start, last, player.getPlayPosition() + delta));
        return;
    }

    // Stopped, the needle stands at the range start: it moves, as a press on the overview does.
    const auto before = currentRange();
    player.setStartOrSeek (juce::jmax ((juce::int64) 0, player.getRangeStart() + delta));
    recordRange (before);
}

void OverviewPanel::moveEdge (bool startEdge, double seconds)
{
    const auto before = currentRange();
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
    context.history.beginGesture();
    handlePress (e, false);
}

void OverviewPanel::mouseDrag (const juce::MouseEvent& e)
{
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

    auto rel = x - (left - 4);

    if (isDrag)
        rel = juce::jlimit (0, w, rel);

    auto s = sampleAtPixel (rel, waveLength, w);

    if (! isDrag && snapToMarker != nullptr)
        s = snapToMarker (s, w);

    if (player.isRunning())
    {
        // A press outside the range markers jumps to the range start.
        const auto startPixel = waveform.getStartPixel();
        const auto endPixel = waveform.getEndPixel();
        const bool outsideMarkers = endPixel > 0 && (rel < startPixel || rel > endPixel);

        player.setStartOrSeek (outsideMarkers ? sampleAtPixel (startPixel, waveLength, w) : s);
        return;
    }

    const auto before = currentRange();

    if (isDrag)
    {
        if (s < player.getRangeStart())
            player.setStartOrSeek (s);
        else
            player.setRangeEnd (s);
    }
    else if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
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
    loadProgress.setCaption ("Loading " + file.getFileName() + "...");
    loadProgress.setVisible (true);
    loadProgress.toFront (false);
}

void OverviewPanel::loadFinished (const juce::File&, const juce::Result& result)
{
    if (! player.isLoading())
        loadProgress.setVisible (false);

    if (result.wasOk())
    {
        // Another file's range and edits are not this one's to undo.
        context.history.clear();
        fileName = player.getCurrentFile().getFileName();
        waveform.buildOverview (player.getWave(), fileName);
        showRange();
    }
}
