#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Drawn over the waveform overview: the named loops as labelled spans along its bottom edge, the
// markers as labelled ticks down its height, and one line of notice (what became of a session)
// that goes after a while. It lies inside the overview, below the play-position needle, follows
// the overview's size and lets every mouse event through to it. It knows nothing of sessions or
// of the player: what it draws, in samples of a wave of a given length, comes from a source it
// asks a few times a second (and at once on refresh), and it repaints only when that changed.
// Message thread.
class SessionOverlay final : public juce::Component, private juce::ComponentListener, private juce::Timer
{
public:
    struct Span
    {
        juce::String label;
        juce::int64 start, end;
        bool current; // the play range is this span

        bool operator== (const Span& o) const noexcept
        {
            return label == o.label && start == o.start && end == o.end && current == o.current;
        }
    };

    struct Tick
    {
        juce::String label;
        juce::int64 position;

        bool operator== (const Tick& o) const noexcept { return label == o.label && position == o.position; }
    };

    struct Marks
    {
        std::vector<Span> spans;
        std::vector<Tick> ticks;
        juce::int64 waveLength = 0;

        bool operator== (const Marks& o) const noexcept
        {
            return spans == o.spans && ticks == o.ticks && waveLength == o.waveLength;
        }
    };

    static constexpr int spanBandHeight = 16;
    static constexpr int noticeMs = 8000;
    static constexpr int pollMs = 200;

    SessionOverlay();
    ~SessionOverlay() override;

    // Lies over `overview` from now on, beneath its other children.
    void attachTo (juce::Component& overview);

    void setSource (std::function<Marks()> marksSource);
    // Asks the source now.
    void refresh();
    const Marks& getMarks() const noexcept { return marks; }

    // Shows one line over the bottom of the overview for noticeMs; an empty line clears it.
    void showNotice (const juce::String& line);
    const juce::String& getNotice() const noexcept { return notice; }

    // The x of a sample, as the overview places it.
    int pixelFor (juce::int64 sample) const noexcept;

    void paint (juce::Graphics& g) override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override;
    void paintSpans (juce::Graphics& g);
    void paintTicks (juce::Graphics& g);
    void paintNotice (juce::Graphics& g);

    juce::Component::SafePointer<juce::Component> host;
    std::function<Marks()> source;
    Marks marks;
    juce::String notice;
    juce::uint32 noticeUntilMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionOverlay)
};
