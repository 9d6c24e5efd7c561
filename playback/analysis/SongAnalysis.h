#pragma once

#include "BackgroundJob.h"
#include "BeatGrid.h"
#include "MusicAnalysis.h"
#include "Player.h"

#include <memory>
#include <optional>

// The music analysis (tempo, beats, bars, key, tuning) of the file in memory, found on a thread of
// its own after every load, so that neither the load, the sound nor the window waits for it. A new
// load cancels an analysis still running; the user may cancel one too. Listeners hear when one
// starts, ends or is cancelled.
//
// Threads: the message thread calls everything and gets every listener call. The analysis runs on
// its job's thread and reads the player's wave: a wave is only ever replaced by a load, and every
// load begins (loadStarted) before it installs its wave, which is when an analysis of the wave it
// replaces is cancelled and its thread joined.
class SongAnalysis final : private Player::Listener, private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // An analysis started, ended or was cancelled: read the state now.
        virtual void analysisChanged() = 0;
    };

    explicit SongAnalysis (Player& player);
    ~SongAnalysis() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    bool isAnalysing() const noexcept { return job != nullptr; }
    double getProgress() const noexcept { return job != nullptr ? job->getProgress() : 0.0; }

    // Stops an analysis still running; the file then has none until the next load.
    void cancel();

    // What the analysis of the file in memory found; absent while none has finished.
    const std::optional<MusicAnalysis>& getAnalysis() const noexcept { return analysis; }

    // The beats counted in bars: the analysis's, or one the user set by hand (or none), which
    // stands until the next file. Absent while there is none, and when the music has no steady beat.
    const std::optional<BeatGrid>& getGrid() const noexcept { return grid; }
    void setGrid (std::optional<BeatGrid> handMade);

private:
    void loadStarted (const juce::File& file) override;
    void loadFinished (const juce::File& file, const juce::Result& result) override;
    void handleAsyncUpdate() override;
    void start();
    void stopJob();
    void tellListeners();

    Player& player;
    std::optional<MusicAnalysis> analysis;
    std::optional<BeatGrid> grid;
    std::optional<MusicAnalysis> found; // written by the job's thread until the job has finished
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<BackgroundJob> job; // last: its thread stops before what it writes into goes

    JUCE_DECLARE_NON_COPYABLE (SongAnalysis)
};
