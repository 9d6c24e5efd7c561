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

    file = player.getCurrentFile();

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

void SongAnalysis::loadFinished (const juce::File& loaded, const juce::Result& result)
{
    if (result.wasOk() && storedLookup && restore (storedLookup (loaded)))
        return;

    // A load that failed or was cancelled left the previous wave, whose analysis the load's start
    // may have cancelled: it starts again.
    if (result.wasOk() || (player.hasWave() && ! analysis.has_value() && job == nullptr))
        start();
}

bool SongAnalysis::restore (const std::optional<StoredAnalysis>& stored)
{
    const auto waveSeconds = (double) player.getLength() / player.getWaveSampleRate();

    if (! stored.has_value() || ! player.hasWave() || ! stored->fits (waveSeconds))
        return false;

    stopJob();
    file = player.getCurrentFile();
    analysis = stored->found;

    if (const auto& handMade = stored->handMade)
        grid = BeatGrid (handMade->beats, handMade->downbeats, handMade->meter);
    else
        grid = BeatGrid::fromAnalysis (*analysis);

    tellListeners();
    return true;
}

std::optional<StoredAnalysis> SongAnalysis::toStore() const
{
    if (! analysis.has_value())
        return {};

    std::optional<StoredAnalysis::Grid> handMade;

    // Only a grid that differs from the analysis's own was set by hand (an undone correction
    // brings the analysis's back).
    if (grid.has_value() && ! (grid == BeatGrid::fromAnalysis (*analysis)))
    {
        StoredAnalysis::Grid kept;
        kept.meter = grid->getMeter();

        for (const auto& beat : grid->getBeats())
        {
            kept.beats.push_back (beat.seconds);

            if (beat.beat == 1 && beat.bar > 0)
                kept.downbeats.push_back (beat.seconds);
        }

        handMade = std::move (kept);
    }

    return StoredAnalysis::of (*analysis, std::move (handMade));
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
