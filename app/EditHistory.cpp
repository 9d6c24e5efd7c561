#include "EditHistory.h"

EditHistory::EditHistory()
    // Enough steps for a long practice session; each holds two small values.
    : manager (30000, 200)
{
}

void EditHistory::beginGesture()
{
    manager.beginNewTransaction();
}

void EditHistory::recordStep (std::unique_ptr<juce::UndoableAction> step)
{
    manager.perform (step.release());
}

void EditHistory::replay (const std::function<void()>& change)
{
    // A setter that records its own change (a slider moved by undo) must not add a step.
    const juce::ScopedValueSetter<bool> inReplay (replaying, true);
    change();
}

bool EditHistory::undo()
{
    return manager.undo();
}

bool EditHistory::redo()
{
    return manager.redo();
}
