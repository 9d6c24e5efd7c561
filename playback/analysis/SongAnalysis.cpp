#include "SongAnalysis.h"

#include "MusicAnalyser.h"

SongAnalysis::SongAnalysis (Player& p)
    : player (p)
{
    player.addListener (this);
}

SongAnalysis::~SongAnalysis()
{
    player.removeListener (this);
    cancelPendingUpdate();
    job.reset();
}

void SongAnalysis::start()
{
    stopJob();
    analysis.reset();
    grid.reset();
    found.reset();

    if (! player.hasWave())
        return;

    // The job reads the player's wave in place: see the class comment for why it stays valid.
    const auto& wave = player.getWave();
    const auto sampleRate = player.getWaveSampleRate();

    job = std::make_unique<BackgroundJob> (
        "Music analysis",
        [this, &wave, sampleRate] (const ProgressMonitor& monitor)
        {
        found = MusicAnalyser::analyse (wave.getArrayOfReadPointers(), wave.getNumChannels(), wave.getNumSamples(),
                                        sampleRate,
                                        [&monitor] (double fraction)
                                        {
            monitor.report (fraction);
            return ! monitor.stopRequested();
        });
        return found.has_value() ? juce::Result::ok() : juce::Result::fail (cancelledReason);
        },
        [this] { triggerAsyncUpdate(); });
    job->start();
    tellListeners();
}

void SongAnalysis::stopJob()
{
    // Destroying the job cancels it and joins its thread; the analyser polls between blocks.
    job.reset();
    cancelPendingUpdate();
}

void SongAnalysis::cancel()
{
    if (job == nullptr)
        return;

    stopJob();
    tellListeners();
}

void SongAnalysis::loadStarted (const juce::File&)
{
    cancel();
}

void SongAnalysis::loadFinished (const juce::File&, const juce::Result& result)
{
    // A load that failed or was cancelled left the previous wave, whose analysis the load's start
    // may have cancelled: it starts again.
    if (result.wasOk() || (player.hasWave() && ! analysis.has_value() && job == nullptr))
        start();
}

void SongAnalysis::handleAsyncUpdate()
{
    if (job == nullptr || ! job->isFinished())
        return;

    job.reset();
    analysis = std::move (found);
    grid = BeatGrid::fromAnalysis (*analysis);
    tellListeners();
}

void SongAnalysis::setGrid (std::optional<BeatGrid> handMade)
{
    grid = std::move (handMade);
    tellListeners();
}

void SongAnalysis::tellListeners()
{
    listeners.call ([] (Listener& l) { l.analysisChanged(); });
}
