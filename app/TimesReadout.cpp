/*
 * Shows, over the overview, the needle's time with the file's length and the play range's two
 * edges, each with bars and beats when the analysis has a grid. A timer calls refresh every
 * refreshIntervalMs. refresh reads the player and rewrites the labels, but skips an edge the user
 * is editing. Typing into an edge goes through typed, which parses the time, clamps it against the
 * other edge, hands it to setRange and then refreshes. Each refresh lays the labels out again,
 * because their widths follow their text.
 */
#include "TimesReadout.h"

#include "ClockTime.h"

namespace
{
const juce::Colour backdropColour { 0xd0f5f5f5 };
const juce::Colour textColour { 0xff202020 };
const juce::Colour editableColour { 0xff1f4fa0 };

// Gives every label the same font, border and alignment; the editable edges differ only in colour.
void style (juce::Label& label, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (juce::Font (13.0f));
    label.setBorderSize ({ 0, 2, 0, 2 });
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

TimesReadout::TimesReadout (Player& p, SongAnalysis& m, std::function<void (juce::int64, juce::int64)> set)
    : player (p),
      music (m),
      setRange (std::move (set))
{
    // Only the range's times take the mouse; elsewhere presses reach the overview beneath.
    setInterceptsMouseClicks (false, true);

    // These labels ignore the mouse entirely, so a press on them falls through to what lies
    // beneath.
    for (auto* label : { &position, &rangeCaption, &rangeDash })
    {
        style (*label, textColour);
        label->setInterceptsMouseClicks (false, false);
    }

    rangeCaption.setText ("range", juce::dontSendNotification);
    rangeDash.setText (juce::String::fromUTF8 ("\xe2\x80\x93"), juce::dontSendNotification);

    for (auto* edge : { &rangeStart, &rangeEnd })
    {
        style (*edge, editableColour);
        edge->setEditable (true);
        // The lambda keeps which label changed, so one handler serves both edges.
        edge->onTextChange = [this, edge] { typed (edge == &rangeStart); };
    }

    rangeStart.setTooltip ("Where the play range starts: type a time (1:23.5 or 83.5)");
    rangeEnd.setTooltip ("Where the play range ends: type a time (1:23.5 or 83.5)");

    for (auto* label : { &position, &rangeCaption, &rangeStart, &rangeDash, &rangeEnd })
        addAndMakeVisible (label);

    startTimer (refreshIntervalMs);
}

TimesReadout::~TimesReadout()
{
    // The Timer base is destroyed only after the labels, so the timer is stopped here first.
    stopTimer();
}

juce::String TimesReadout::timeAndBars (juce::int64 sample) const
{
    // Converts the sample to seconds at the wave's own rate: sample 96000 at 48000 Hz reads 2
    // seconds.
    const auto seconds = (double) sample / player.getWaveSampleRate();
    auto text = ClockTime::format (seconds);

    // Bars are added only when a grid exists and it gives a non-empty text for this time.
    if (const auto& grid = music.getGrid())
        if (const auto bars = grid->barsAndBeats (seconds); ! bars.empty())
            text << " (" << bars << ")";

    return text;
}

void TimesReadout::refresh()
{
    // With no wave loaded there is no rate to divide by, so the labels keep whatever they show.
    if (! player.hasWave())
        return;

    // While stopped, the needle shows where play will begin, the range start.
    const auto needle = player.isRunning() ? player.getPlayPosition() : player.getRangeStart();
    const auto text = timeAndBars (needle) + " / "
                      + ClockTime::format ((double) player.getLength() / player.getWaveSampleRate());

    // Setting the same text again is skipped.
    if (position.getText() != text)
        position.setText (text, juce::dontSendNotification);

    // What the user is typing stays until it is entered.
    if (! rangeStart.isBeingEdited())
        rangeStart.setText (timeAndBars (player.getRangeStart()), juce::dontSendNotification);

    if (! rangeEnd.isBeingEdited())
        rangeEnd.setText (timeAndBars (player.getRangeEnd()), juce::dontSendNotification);

    // Widths follow the text, so a longer time widens its label at once.
    resized();
}

void TimesReadout::typed (bool startEdge)
{
    const auto& edge = startEdge ? rangeStart : rangeEnd;
    // The text from the first parenthesis on is the bars that timeAndBars appends, so a shown time
    // edited in place still parses.
    const auto seconds = ClockTime::parse (edge.getText().upToFirstOccurrenceOf ("(", false, false));

    if (seconds.has_value() && player.hasWave())
    {
        // Rounds to the nearest sample: 90 seconds at 48000 Hz gives 4320000.
        const auto sample = (juce::int64) std::llround (*seconds * player.getWaveSampleRate());
        // Each clamp uses the other edge as it stands. With the end at 4000000, a start typed as
        // 4320000 becomes 3999999. An end is kept between start + 1 and the file's length.
        const auto start = player.getRangeStart(), end = player.getRangeEnd(), length = player.getLength();

        // An edge typed past the other stops one sample short of it, so the range never empties.
        if (startEdge)
            setRange (juce::jlimit ((juce::int64) 0, end - 1, sample), end);
        else
            setRange (start, juce::jlimit (start + 1, length, sample));
    }

    // Text that is no time goes back to the edge's time.
    refresh();
}

void TimesReadout::paint (juce::Graphics& g)
{
    g.setColour (backdropColour);
    // The backdrop colour is partly transparent, drawn as a rectangle with corners rounded by 3
    // pixels.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
}

void TimesReadout::resized()
{
    auto area = getLocalBounds();
    const auto place = [&area] (juce::Label& label, int extra)
    {
        // Width is the text's width plus 8, plus any extra. It is cut to what is left, so on a
        // narrow readout the later labels lose room first.
        const auto width = juce::roundToInt (label.getFont().getStringWidthFloat (label.getText())) + 8 + extra;
        label.setBounds (area.removeFromLeft (juce::jmin (width, area.getWidth())));
    };

    place (position, 0);
    // Leaves a 12-pixel gap between the needle's time and the range.
    area.removeFromLeft (12);
    place (rangeCaption, 0);
    // Room for a longer time while one is typed.
    place (rangeStart, 16);
    place (rangeDash, 0);
    place (rangeEnd, 16);
}
