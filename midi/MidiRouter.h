#pragma once

#include "MidiBindings.h"
#include "MidiStreamReader.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What one MIDI input's messages do, on the thread that receives them. A bound message acts by
// the kind of its command:
//  - continuous (speed, pitch, formant, mix): a controller sets it over its range at once, through
//    the target's own lock-free setter; the message thread later shows the latest value only, so a
//    sweep of thousands of messages costs the window one update per poll;
//  - press (play, pause, stop): the target acts at once, on a note-on or a controller crossing 64
//    upwards, and hears the release (note-off, back below 64) too, for hold-to-play;
//  - command (everything else): queued for the message thread, which invokes it.
// While learning, the next note-on or controller is queued for the message thread instead.
// handle allocates nothing and takes no lock; a full queue drops what does not fit and counts it.
class MidiRouter
{
public:
    enum class Kind
    {
        continuous,
        press,
        command
    };

    struct Target
    {
        int commandID;
        Kind kind;
        std::function<void (float proportion)> setFromAnyThread; // continuous
        std::function<void (bool pressed)> pressFromAnyThread;   // press
    };

    // What the message thread is told.
    struct Event
    {
        enum class Type
        {
            learnt,  // `source` arrived while learning
            pressed, // a command's source was pressed ...
            released // ... or let go
        };

        Type type;
        int commandID;
        MidiBindings::Source source;
    };

    // The targets are fixed from here on; `learning` is shared by every input.
    MidiRouter (const MidiBindings& bindings, const std::vector<Target>& targets, const std::atomic<bool>& learning);

    // The input's thread. Real-time safe.
    void handle (const MidiStreamReader::Message& message) noexcept;

    // Message thread: the queued events, oldest first, at most `limit` of them per call.
    void takeEvents (const std::function<void (const Event&)>& onEvent, int limit);

    // Message thread: every continuous target moved since the last call, with its latest value.
    void takeMoves (const std::function<void (int commandID, float proportion)>& onMove);

    juce::int64 getDropped() const noexcept { return dropped.load(); }
    juce::int64 getHandled() const noexcept { return handled.load(); }

    static constexpr int queueSize = 256;

private:
    struct Continuous
    {
        std::atomic<float> latest { 0.0f };
        std::atomic<juce::uint32> moves { 0 };
        juce::uint32 movesShown = 0; // message thread
    };

    void push (Event event) noexcept;
    void act (int commandID, MidiBindings::Source source, bool pressed, bool released, float proportion) noexcept;

    const MidiBindings& bindings;
    std::vector<Target> targets;
    std::unique_ptr<Continuous[]> continuous; // one per target, used by the continuous ones
    const std::atomic<bool>& learning;

    // Where each controller last stood, for the crossing of 64; the input's thread only.
    std::array<std::uint8_t, 16 * 128> controllerValues {};

    juce::AbstractFifo fifo { queueSize };
    std::array<Event, queueSize> queue {};
    std::atomic<juce::int64> dropped { 0 }, handled { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiRouter)
};
