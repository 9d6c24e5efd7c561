#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// Undo and redo of what the user edits in the window: the play range, the loops and markers,
// and the sound controls. Each step holds the value before and after as plain data and a way to
// set it, so undoing replays the setter; nothing is written to a file by undo itself. One step
// per gesture: a drag or a held key coalesces into the step it started, a typed value or a key
// press makes its own. Message thread.
class EditHistory
{
public:
    EditHistory();

    // Starts a new step: the next record goes into a step of its own.
    void beginGesture();

    // Records that `what` went from `before` to `after` (already applied); undo applies `before`.
    // Records of the same `what` within one gesture merge, keeping the first `before`.
    template <typename Value>
    void record (const juce::String& what, Value before, Value after, std::function<void (const Value&)> apply)
    {
        if (before == after || replaying)
            return;

        recordStep (std::make_unique<Step<Value>> (what, std::move (before), std::move (after), std::move (apply), *this));
    }

    bool undo();
    bool redo();
    bool canUndo() const { return manager.canUndo(); }
    bool canRedo() const { return manager.canRedo(); }
    juce::String getUndoDescription() const { return manager.getUndoDescription(); }
    juce::String getRedoDescription() const { return manager.getRedoDescription(); }

    // Forgets every step (another file came: its range and loops are not this one's).
    void clear() { manager.clearUndoHistory(); }

    juce::UndoManager& getManager() noexcept { return manager; }

private:
    template <typename Value>
    struct Step final : public juce::UndoableAction
    {
        Step (juce::String whatChanged, Value valueBefore, Value valueAfter, std::function<void (const Value&)> setter,
              EditHistory& owner)
            : what (std::move (whatChanged)),
              before (std::move (valueBefore)),
              after (std::move (valueAfter)),
              apply (std::move (setter)),
              history (owner)
        {
        }

        // The value is already in place when it is recorded; only redo sets it again.
        bool perform() override
        {
            if (performed)
                history.replay ([this] { apply (after); });

            performed = true;
            return true;
        }

        bool undo() override
        {
            history.replay ([this] { apply (before); });
            return true;
        }

        juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
        {
            if (auto* same = dynamic_cast<Step*> (next); same != nullptr && same->what == what)
            {
                auto merged = std::make_unique<Step> (what, before, same->after, apply, history);
                merged->performed = true;
                return merged.release();
            }

            return nullptr;
        }

        juce::String what;
        Value before, after;
        std::function<void (const Value&)> apply;
        EditHistory& history;
        bool performed = false;
    };

    void recordStep (std::unique_ptr<juce::UndoableAction> step);
    void replay (const std::function<void()>& change);

    juce::UndoManager manager;
    bool replaying = false;
};
