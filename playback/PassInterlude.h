#pragma once

#include "TrainerSettings.h"
#include "WaveToVelmar.h"

#include <atomic>
#include <vector>

// The speed trainer's part on the audio thread: it plays the looped range pass after pass, each
// pass at one speed from the trainer's schedule, with a count-in of clicks before the first pass
// and, when asked, a gap of silence and the count-in again before each repeat. Everything it
// plays between passes is exact to the sample and made from a click prepared beforehand.
//
// Two ways round the loop:
//  - Nothing between passes: the adapter loops as always, and at each wrap of its read the next
//    pass's speed is set for the following block. Every frame the engines take from the new pass
//    after that carries the new speed, so the pass sounds at it from its first block on.
//  - A gap or a count-in before repeats: the adapter plays the range once (its loop flag held
//    off), its engines' tails play out to their last sample, and then, in the same block, the
//    interlude begins and the adapter is started again from the range at the next pass's speed.
//    The transport never passes through `stopped`, so the window and a running stream see one
//    unbroken playback.
//
// Threads:
//  - renderBlock runs on the audio thread inside the owner's callback lock; it allocates nothing,
//    takes no lock and touches no file.
//  - install and remove run on the message thread while the owner holds that lock.
//  - beginRun, endRun and setLoopWanted are lock-free requests from the message thread that the
//    next block takes up; getProgress, on the message thread, reads what the audio thread
//    published in atomics.
class PassInterlude
{
public:
    enum class Phase : int
    {
        waiting,    // installed, no run yet: playback is not the trainer's
        countingIn, // clicks before the first pass
        playing,    // a pass
        tail,       // the engines finishing a pass before an interlude
        between,    // the gap and clicks before a repeat
    };

    struct Progress
    {
        bool installed = false;
        Phase phase = Phase::waiting;
        int pass = 0;              // the pass playing or coming, 1 for the first
        double speedPercent = 0.0; // its speed
        bool atTarget = false;     // the schedule has reached the target speed
    };

    // The click a count-in is made of, for this output rate: made on the message thread.
    static std::vector<float> makeClick (double sampleRate);

    // Message thread, with the audio thread kept out. Takes the click by swapping, so the caller
    // frees the previous one outside the lock. A run begins at the next beginRun.
    void install (const TrainerSettings& settings, double sampleRate, std::vector<float>& click) noexcept;

    // Message thread, with the audio thread kept out: the trainer goes and the adapter loops as
    // the user asked. A pass whose tail is playing out starts again at once rather than stop.
    void remove (WaveToVelmar& adapter) noexcept;

    // Message thread, lock-free. beginRun: playback (re)started, so the trainer begins at its
    // start speed with its count-in. endRun: playback is to end; the trainer lets it.
    void beginRun() noexcept;
    void endRun() noexcept;
    void setLoopWanted (bool shouldLoop) noexcept { loopWanted.store (shouldLoop); }

    // Real-time: fills the block, through the adapter when no trainer runs.
    void renderBlock (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block) noexcept;

    Progress getProgress() const noexcept;

private:
    enum class Request : int
    {
        none,
        begin,
        end
    };

    void takeRequest (WaveToVelmar& adapter) noexcept;
    void startPass (WaveToVelmar& adapter, int passIndex, bool withInterlude) noexcept;
    int renderInterlude (const juce::AudioSourceChannelInfo& block, int offset) noexcept;
    int renderTail (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block, int offset) noexcept;
    void afterPassBlock (WaveToVelmar& adapter) noexcept;
    // Adds the part of the click starting at clickStart that falls in [windowStart, windowEnd),
    // whose first sample is the block's firstSample.
    void addClick (const juce::AudioSourceChannelInfo& block, int firstSample, juce::int64 windowStart,
                   juce::int64 windowEnd, juce::int64 clickStart, juce::int64 clickLength) const noexcept;
    // Adds the click track's clicks that fall in the next `count` samples played.
    void addBeatClicks (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block, int offset, int count) noexcept;
    void setPhase (Phase newPhase) noexcept;
    static void renderAdapter (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block, int offset,
                               int count) noexcept;

    // Set under the owner's lock by install and remove; read by the audio thread.
    bool installed = false;
    TrainerSettings settings;
    bool pausesBetweenPasses = false;
    double rate = 0.0;
    juce::int64 gapSamples = 0, beatSamples = 0; // beatSamples: the clicks' spacing before this pass
    std::vector<float> click;

    // The audio thread's own.
    Phase phase = Phase::waiting;
    int pass = 0; // 0-based
    juce::uint32 wrapsSeen = 0;
    juce::int64 interludeLength = 0, interludePosition = 0, interludeClicksFrom = 0;
    // The click track's count: samples played since the last pass that started anew, the pass
    // heard now (a wrapping loop's read runs ahead of what is heard) and where it began.
    juce::int64 playedSinceStart = 0;
    int heardPass = 0;
    double heardPassStart = 0.0;

    std::atomic<Request> request { Request::none };
    std::atomic<bool> loopWanted { false };

    // Published for getProgress.
    std::atomic<bool> publishedInstalled { false };
    std::atomic<Phase> publishedPhase { Phase::waiting };
    std::atomic<int> publishedPass { 0 };
};
