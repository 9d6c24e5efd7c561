/*
 * Polls the interlude on a timer and reports only when its pass or phase differs from the last one
 * seen.
 */
#include "TrainerWatch.h"

TrainerWatch::TrainerWatch (const PassInterlude& interludeToWatch, Report reportChange)
    : interlude (interludeToWatch),
      report (std::move (reportChange))
{
}

TrainerWatch::~TrainerWatch()
{
    stopTimer();
}

void TrainerWatch::start()
{
    // Reset, so that any progress beyond pass 0 and waiting is reported at the first tick.
    lastPass = 0;
    lastPhase = PassInterlude::Phase::waiting;
    startTimer (intervalMs);
}

void TrainerWatch::stop()
{
    stopTimer();
}

void TrainerWatch::timerCallback()
{
    const auto progress = interlude.getProgress();

    if (progress.pass == lastPass && progress.phase == lastPhase)
        return;

    lastPass = progress.pass;
    lastPhase = progress.phase;
    report (progress);
}
