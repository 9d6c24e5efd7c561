/*
 * Turns each channel message from one input into an action. handle sorts the message into note-on,
 * note-off or controller, then builds a source. While learning it queues that source; otherwise it
 * looks up the source's command and calls act. act lets the first continuous or press target for
 * the command act at once, or else queues a press or release event. On the message thread,
 * takeEvents drains the single-producer FIFO and takeMoves reads the per-target move counters that
 * act advances.
 */
#include "MidiRouter.h"

MidiRouter::MidiRouter (const MidiBindings& table, const std::vector<Target>& targetsToUse,
                        const std::atomic<bool>& isLearning)
    : bindings (table),
      targets (targetsToUse),
      continuous (std::make_unique<Continuous[]> (targetsToUse.size())),
      learning (isLearning)
{
}

void MidiRouter::handle (const MidiStreamReader::Message& message) noexcept
{
    // Counted before filtering, so handled includes messages that are ignored below.
    ++handled;

    const auto kind = message.status & 0xf0;
    const auto channel = (message.status & 0x0f) + 1;
    const auto noteOn = kind == 0x90 && message.data2 > 0;
    // A note-on with velocity 0 counts as a note-off.
    const auto noteOff = kind == 0x80 || (kind == 0x90 && message.data2 == 0);
    const auto controller = kind == 0xb0;

    if (! noteOn && ! noteOff && ! controller)
        return;

    const MidiBindings::Source source { controller ? MidiBindings::Source::Type::controller
                                                   : MidiBindings::Source::Type::note,
                                        channel, message.data1 };

    // Nothing is looked up or acted on while learning. Note-offs are dropped, so letting go of the
    // learnt key queues nothing more.
    if (learning.load (std::memory_order_relaxed))
    {
        if (! noteOff)
            push ({ Event::Type::learnt, 0, source });

        return;
    }

    const auto commandID = bindings.lookUp (source);

    if (controller)
    {
        // The slot is (channel - 1) * 128 + number, so CC 64 on channel 1 uses slot 64. It is
        // updated whether or not the controller is bound, so a later binding still sees the true
        // previous position.
        auto& last = controllerValues[(size_t) ((channel - 1) * 128 + message.data1)];
        // Only crossings count. Values 10, 70, 90 press at 70 and do nothing at 90; then 90
        // followed by 30 releases.
        const auto pressed = message.data2 >= 64 && last < 64;
        const auto released = message.data2 < 64 && last >= 64;
        last = message.data2;

        if (commandID != 0)
            act (commandID, source, pressed, released, (float) message.data2 / 127.0f);

        return;
    }

    if (commandID != 0)
        act (commandID, source, noteOn, noteOff, -1.0f);
}

void MidiRouter::act (int commandID, MidiBindings::Source source, bool pressed, bool released, float proportion) noexcept
{
    for (size_t i = 0; i < targets.size(); ++i)
    {
        auto& target = targets[i];

        if (target.commandID != commandID)
            continue;

        switch (target.kind)
        {
            case Kind::continuous:
                // A note gives no value to set a control to.
                if (proportion >= 0.0f)
                {
                    target.setFromAnyThread (proportion);
                    continuous[i].latest.store (proportion, std::memory_order_relaxed);
                    // The release here pairs with the acquire in takeMoves, so a reader that sees
                    // the new count also sees this latest value.
                    continuous[i].moves.fetch_add (1, std::memory_order_release);
                }
                return;

            case Kind::press:
                if (pressed || released)
                    target.pressFromAnyThread (pressed);
                return;

            // A command target leaves the switch, and the scan goes on. If no continuous or press
            // target matches, the edge is queued below.
            case Kind::command: break;
        }
    }

    // A command of the message thread's.
    if (pressed)
        push ({ Event::Type::pressed, commandID, source });
    else if (released)
        push ({ Event::Type::released, commandID, source });
}

void MidiRouter::push (Event event) noexcept
{
    const auto scope = fifo.write (1);

    // When the queue is full, the event is lost and counted in dropped; the input's thread never
    // waits.
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        ++dropped;
        return;
    }

    // A write of one item has exactly one block of size 1.
    queue[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
}

void MidiRouter::takeEvents (const std::function<void (const Event&)>& onEvent, int limit)
{
    for (int taken = 0; taken < limit; ++taken)
    {
        Event event;

        {
            // The read scope ends at the close of this block, so the slot is copied out before it
            // is released, and onEvent runs with the FIFO already advanced.
            const auto scope = fifo.read (1);

            if (scope.blockSize1 + scope.blockSize2 == 0)
                return;

            event = queue[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        onEvent (event);
    }
}

void MidiRouter::takeMoves (const std::function<void (int, float)>& onMove)
{
    for (size_t i = 0; i < targets.size(); ++i)
    {
        auto& state = continuous[i];
        const auto moves = state.moves.load (std::memory_order_acquire);

        // Compares counts, not values, so any number of moves between polls gives one callback
        // with the latest value. Only equality is tested, so the counter wrapping around does no
        // harm.
        if (moves == state.movesShown)
            continue;

        state.movesShown = moves;
        onMove (targets[i].commandID, state.latest.load (std::memory_order_relaxed));
    }
}
