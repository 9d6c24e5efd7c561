#pragma once

#include <functional>

// How long work (a load, a render) reports how far it has come and learns that it should stop.
// Both are called on the working thread; either may be empty.
struct ProgressMonitor
{
    std::function<void (double fractionDone)> progress;
    std::function<bool()> shouldStop;

    void report (double fraction) const
    {
        if (progress)
            progress (fraction);
    }

    bool stopRequested() const { return shouldStop && shouldStop(); }
};

// The reason that work told to stop fails with.
constexpr const char* cancelledReason = "cancelled";
