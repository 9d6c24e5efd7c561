/*
 * Draws what a polled source reports. The timer asks the source every pollMs, keeps the answer
 * only when it differs and repaints then, and also clears an expired notice. Painting stacks the
 * loop spans into rows along the bottom edge. It then draws a full-height tick with a label for
 * each marker and the notice on top. All sample positions map across the whole wave length, so the
 * drawing ignores any zoom.
 */
#include "SessionOverlay.h"

namespace
{
// Loops take these in turn, so neighbouring spans differ.
const juce::Colour spanColours[] = { juce::Colour (0xff2a9d8f), juce::Colour (0xffe76f51), juce::Colour (0xff8e7dbe),
                                     juce::Colour (0xff6a994e), juce::Colour (0xffc9a227) };
// Both the tick line and its label box are filled in this colour.
const juce::Colour tickColour { 0xffff8c00 };
const juce::Colour noticeBackground { 0xe0202838 };

constexpr float spanAlpha = 0.7f;
// Overlapping loops stack upwards in rows; more than this many share the top row.
constexpr int mostSpanRows = 4;
// Marker labels start below the overview's caption line.
constexpr int tickLabelTop = 14;
constexpr float labelFontHeight = 12.0f;

// Spans in rows: each goes into the lowest row where it overlaps no span placed before it.
std::vector<int> rowsFor (const std::vector<SessionOverlay::Span>& spans)
{
    // Each span is checked only against those before it, so a span's row depends on the list
    // order.
    std::vector<int> rows;

    for (size_t i = 0; i < spans.size(); ++i)
    {
        int row = 0;

        // The top row, 3, is never checked, so a fifth span overlapping four stacked ones lands
        // there and overlaps the span already in that row.
        for (bool clash = true; clash && row < mostSpanRows - 1;)
        {
            clash = false;

            // Spans are half-open: one ending at 1000 and one starting at 1000 do not clash.
            for (size_t j = 0; j < i; ++j)
                if (rows[j] == row && spans[j].start < spans[i].end && spans[i].start < spans[j].end)
                    clash = true;

            if (clash)
                ++row;
        }

        rows.push_back (row);
    }

    return rows;
}
} // namespace

SessionOverlay::SessionOverlay()
{
    // Lets every click fall through to the overview beneath.
    setInterceptsMouseClicks (false, false);
    // Polling starts at construction, so marks are fetched as soon as setSource is given a source.
    startTimer (pollMs);
}

SessionOverlay::~SessionOverlay()
{
    stopTimer();

    // host becomes null if the overview was deleted first, so no listener is removed from a dead
    // component.
    if (host != nullptr)
        host->removeComponentListener (this);
}

void SessionOverlay::attachTo (juce::Component& overview)
{
    host = &overview;
    overview.addAndMakeVisible (this);
    // Putting this first among the overview's children draws it before the needle, which stays on
    // top.
    toBack(); // beneath the needle
    overview.addComponentListener (this);
    // Takes the size now, because the listener only reports later resizes.
    setBounds (overview.getLocalBounds());
}

void SessionOverlay::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized)
        setBounds (component.getLocalBounds());
}

void SessionOverlay::setSource (std::function<Marks()> marksSource)
{
    source = std::move (marksSource);
    refresh();
}

void SessionOverlay::refresh()
{
    if (source == nullptr)
        return;

    // Only a changed set of marks is stored and repainted, so a steady source costs one comparison
    // per poll.
    if (auto latest = source(); ! (latest == marks))
    {
        marks = std::move (latest);
        repaint();
    }
}

void SessionOverlay::showNotice (const juce::String& line)
{
    notice = line;
    // The notice lasts 8 seconds from this call, and showing another restarts the count.
    noticeUntilMs = juce::Time::getMillisecondCounter() + (juce::uint32) noticeMs;
    repaint();
}

void SessionOverlay::timerCallback()
{
    refresh();

    // Clearing goes through showNotice so the old line is also repainted away.
    if (notice.isNotEmpty() && juce::Time::getMillisecondCounter() >= noticeUntilMs)
        showNotice ({});
}

int SessionOverlay::pixelFor (juce::int64 sample) const noexcept
{
    // With a 48000-sample wave at 480 pixels wide, sample 12000 maps to x 120. With no wave every
    // x is 0.
    return marks.waveLength > 0 ? (int) ((double) sample / (double) marks.waveLength * getWidth()) : 0;
}

void SessionOverlay::paint (juce::Graphics& g)
{
    g.setFont (labelFontHeight);

    // With no wave there is nothing to place, but a notice is still shown.
    if (marks.waveLength > 0)
    {
        paintSpans (g);
        paintTicks (g);
    }

    paintNotice (g);
}

void SessionOverlay::paintSpans (juce::Graphics& g)
{
    const auto& spans = marks.spans;
    const auto rows = rowsFor (spans);

    for (size_t i = 0; i < spans.size(); ++i)
    {
        const auto& span = spans[i];
        // Colours cycle by list position, so the sixth span reuses the first colour.
        const auto colour = spanColours[i % std::size (spanColours)];
        // A span is at least 2 pixels wide, so a very short loop stays visible.
        const auto left = pixelFor (span.start), right = juce::jmax (left + 2, pixelFor (span.end));
        // Row 0 is the bottom 16 pixels, one pixel short as a gap. At height 100, row 1 starts at
        // y 68.
        const juce::Rectangle<int> band (left, getHeight() - (rows[i] + 1) * spanBandHeight, right - left,
                                         spanBandHeight - 1);

        // Thin edges down the whole height show where the loop lies in the wave.
        g.setColour (colour.withAlpha (0.5f));
        // The edges run from the top down to the band, leaving the band itself uncovered.
        g.drawVerticalLine (left, 0.0f, (float) band.getY());
        g.drawVerticalLine (right - 1, 0.0f, (float) band.getY());

        // The span the play range is set to is drawn fully opaque and outlined. The others are
        // drawn at 0.7.
        g.setColour (colour.withAlpha (span.current ? 1.0f : spanAlpha));
        g.fillRoundedRectangle (band.toFloat(), 3.0f);

        if (span.current)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (band.toFloat().reduced (0.5f), 3.0f, 1.5f);
        }

        g.setColour (juce::Colours::white);
        g.drawText (span.label, band.reduced (4, 0), juce::Justification::centredLeft, true);
    }
}

void SessionOverlay::paintTicks (juce::Graphics& g)
{
    for (auto& tick : marks.ticks)
    {
        const auto x = pixelFor (tick.position);
        g.setColour (tickColour);
        g.fillRect (x, 0, 1, getHeight());

        // The label box is as wide as the text plus 4 pixels on each side.
        const auto labelWidth = g.getCurrentFont().getStringWidth (tick.label) + 8;
        const juce::Rectangle<int> label (x + 1, tickLabelTop, labelWidth, 15);
        // The box is filled in the tick colour still set above, and the text is drawn in black
        // over it.
        g.fillRect (label);
        g.setColour (juce::Colours::black);
        g.drawText (tick.label, label.reduced (4, 0), juce::Justification::centredLeft, false);
    }
}

void SessionOverlay::paintNotice (juce::Graphics& g)
{
    if (notice.isEmpty())
        return;

    // The notice is a 22-pixel strip starting 34 pixels down, below the tick labels, inset 8
    // pixels at each side.
    const auto area = getLocalBounds().reduced (8, 0).withTrimmedTop (tickLabelTop + 20).withHeight (22);
    g.setColour (noticeBackground);
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.drawText (notice, area.reduced (8, 0), juce::Justification::centredLeft, true);
}
