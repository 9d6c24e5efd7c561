#pragma once

#include "AtomicPartSettings.h"
#include "Velmar.h"
#include "Wave.h"
#include "WaveSupply.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Destroys an engine handle together with its instance; a handle whose initialisation failed
// has no instance and is only freed.
struct VelmarDeleter
{
    void operator() (Velmar* engine) const noexcept;
};

using VelmarPtr = std::unique_ptr<Velmar, VelmarDeleter>;

// A decoded file ready to be played: its wave at the output rate and the two engines built for
// it. Prepared off the audio thread, then swapped into the adapter whole.
struct PreparedWave
{
    Wave wave;
    std::unique_ptr<WaveSupply> supply; // for a wave that a render streams through; none when held whole
    VelmarPtr engineA, engineB;
    double sampleRate = 0.0;     // the output rate the wave and the engines run at
    bool decoderFiltered = true; // false when the decoder ran without its system call filter
    bool samplesHeld = false;    // samples beyond plausibleMagnitude were held there (damage)
};

// Whether the engines run at an output rate; on failure a reason fit to show the user.
juce::Result checkOutputRate (double sampleRate);

// Builds the two engines for a prepared wave at its output rate. Fails, with a reason fit to
// show the user, when the engines cannot run at that rate or with that many channels. A render
// that gives configuration B no weight never runs its engine and may go without it.
juce::Result prepareEngines (PreparedWave& prepared, bool withEngineB = true);

// The bridge between a decoded audio file and two engine instances. It holds the whole file
// resampled to the output rate, feeds engine A (configuration "A") and engine B
// (configuration "B") from it, and crossfades their outputs into one block.
//
// Threading contract:
//  - installWave runs on the message thread while the owner keeps the rendering threads out.
//  - renderNextBlock runs on the audio thread, renderOfflineBlock on a render thread; the owner
//    hands the adapter to one of them at a time.
//  - The flags, parameters, positions and range are single words that any thread may write
//    without a lock (the message thread, a MIDI thread, the speed trainer on the audio thread);
//    the rendering thread loads each once where it needs it. `state` is stored last (release)
//    by whoever changes it and loaded first (acquire) by a render, so a render that sees
//    `playing` also sees the reset engines and the start positions.
//  - A change of the transport state only counts up getTransportChanges; whoever shows it polls
//    that count on its own thread. Nothing here posts a message.
class WaveToVelmar
{
public:
    enum TransportState : int
    {
        playing = 0,
        stopped = 1,
        finishing = 2
    };

    // Values of interleaved frames that `scratch` holds: a gather or a pull larger than this
    // is done in several pieces.
    static constexpr int scratchSize = 25000;
    // Offline blocks are this many samples long.
    static constexpr int offlineBlockSize = 2048;
    // Device blocks longer than this are rendered in pieces, so that one engine run never
    // asks an engine to hold more output than its ring can keep.
    static constexpr int maxFramesPerRun = 16384;
    static constexpr int maxChannels = VelmarLimits::maxChannels;

    WaveToVelmar();
    ~WaveToVelmar();

    // Swaps a prepared wave and its engines in: the adapter is stopped, the range is the whole
    // wave and both positions are at its start. The previous wave and engines move into
    // `prepared`, so that the caller frees them after it has let the rendering threads back in.
    // Constant time, no allocation.
    void installWave (PreparedWave& prepared);

    void setTransportState (TransportState newState);
    void setStartOrSeek (juce::int64 sample);
    void setRangeEnd (juce::int64 sample);
    // The range start in any state; the read positions stay where they are.
    void setRangeStart (juce::int64 sample);

    // Real-time: must not allocate or lock. Fills the block with the mix of both engines.
    void renderNextBlock (const juce::AudioSourceChannelInfo& block);

    // Render thread: renders up to offlineBlockSize samples of the mix into blockA, ignoring
    // `loop` so that the range is rendered once. Returns the number of valid samples.
    int renderOfflineBlock();

    // The weight of configuration B in the mix: 0 when B sounds as A (pitch and formant agree to
    // three decimals, and the part and focus are the same), whatever the mix; else the mix.
    float mixWeight() const noexcept;

    // Speed in percent for a speed control value (-24 ... 24); sets the direction.
    float speedPercentForControl (float control);

    // L, the number of samples of the wave at the device rate (of which a render's wave may hold
    // a part).
    juce::int64 getLength() const noexcept { return wave.getFullLength(); }
    const juce::AudioBuffer<float>& getWave() const noexcept { return wave.asBuffer(); }
    const juce::AudioBuffer<float>& getBlockA() const noexcept { return blockA; }
    // Engine B's output of the last run.
    const juce::AudioBuffer<float>& getBlockB() const noexcept { return blockB; }
    double getSampleRate() const noexcept { return sampleRate; }

    // The single words, for any thread. Configuration 0 is "A", 1 is "B".
    void setLooping (bool shouldLoop) noexcept { loop.store (shouldLoop); }
    bool isLooping() const noexcept { return loop.load(); }
    void setFreeze (bool shouldFreeze) noexcept { freeze.store (shouldFreeze); }
    bool isFrozen() const noexcept { return freeze.load(); }
    void setPaused (bool shouldPause) noexcept { paused.store (shouldPause); }
    bool isPaused() const noexcept { return paused.load(); }
    bool isReverse() const noexcept { return reverse.load(); }
    void setPitch (int configuration, float semitones) noexcept;
    void setFormant (int configuration, float semitones) noexcept;
    float getPitch (int configuration) const noexcept;
    float getFormant (int configuration) const noexcept;
    // A fine offset in cents on top of a configuration's pitch (tuning a recording to A = 440 Hz).
    void setFineTune (int configuration, float cents) noexcept;
    float getFineTune (int configuration) const noexcept;
    // Varispeed: while on, both configurations' pitch also moves by 12 log2 (speed) semitones, as a
    // tape played faster or slower would, at whatever speed plays (the user's or the trainer's).
    void setVarispeed (bool on) noexcept { varispeed.store (on); }
    bool isVarispeed() const noexcept { return varispeed.load(); }
    // What varispeed adds to both pitches at the speed that plays now; 0 while it is off.
    float varispeedSemitones() const noexcept;
    // What the configuration keeps of the stereo image, and its band focus.
    void setPart (int configuration, const PartSettings& settings) noexcept;
    PartSettings getPart (int configuration) const noexcept;
    // Whether the wave has a stereo image for a part to act on (StereoImage); without one, the
    // engines play every part as "all" and keep only the band focus.
    void setStereoImage (bool hasImage) noexcept { stereoImage.store (hasImage); }
    // The user's speed control, -24 ... 24.
    void setSpeedControl (float control) noexcept { speedControl.store (control); }
    float getSpeedControl() const noexcept { return speedControl.load(); }
    // The speed trainer's own speed control, which overrides the user's while set.
    void setTrainerSpeed (float control) noexcept { trainerSpeed.store (control); }
    void clearTrainerSpeed() noexcept { trainerSpeed.store (noTrainerSpeed); }
    void setMix (float amount) noexcept { mixAmount.store (amount); }
    float getMix() const noexcept { return mixAmount.load(); }

    TransportState getState() const noexcept { return state.load (std::memory_order_acquire); }
    juce::int64 getRangeStart() const noexcept { return rangeStart.load(); }
    juce::int64 getRangeEnd() const noexcept { return rangeEnd.load(); }
    // The play position for displays and render progress, in wave samples.
    juce::int64 getReportedPosition() const noexcept { return reportedPosition.load(); }
    // Where engine 0 (A) or 1 (B) reads the wave next.
    juce::int64 getReadPosition (int engine) const noexcept { return feedFor (engine).position.load(); }
    // How many times engine A's read has wrapped round the looped range, in either direction.
    juce::uint32 getLoopWraps() const noexcept { return loopWraps.load(); }
    // Counts every change of the transport state, from whichever thread made it.
    juce::uint32 getTransportChanges() const noexcept { return transportChanges.load (std::memory_order_acquire); }

    // The engines, null until a file is loaded.
    Velmar* getEngine (int engine) const noexcept { return engine == 0 ? engineA.get() : engineB.get(); }

    // Starts both feeds as if the engines had last been fed in this direction, so that the
    // first push does not cross-fade from the other one. For tests of the feed.
    void setLastDirection (bool backwards) noexcept;

private:
    static constexpr float noTrainerSpeed = 1000.0f;

    // Interleaved frames: gathered input for a feed, pulled output before it is spread.
    std::unique_ptr<float[]> scratch;

    // What feeding one engine carries from block to block. Written by the rendering thread
    // (positions also by the message thread's seeks, with the rendering threads kept out).
    struct FeedState
    {
        std::atomic<juce::int64> position { 0 }; // next wave sample the engine reads
        std::atomic<bool> lastReverse { false }; // direction of the engine's previous feed
        std::atomic<bool> inputEnded { false };  // its read has reached the range end

        // A fresh start after the engine's reset: nothing read, no direction to cross-fade from,
        // so that every start at the same settings feeds the same frames.
        void restartAt (juce::int64 newPosition) noexcept
        {
            position.store (newPosition, std::memory_order_relaxed);
            lastReverse.store (false, std::memory_order_relaxed);
            inputEnded.store (false, std::memory_order_relaxed);
        }
    };

    const FeedState& feedFor (int engine) const noexcept { return engine == 0 ? feedA : feedB; }
    float effectiveSpeedControl() const noexcept;
    void announceTransportChange() noexcept { transportChanges.fetch_add (1, std::memory_order_release); }

    std::atomic<bool> reverse { false }; // current direction is backwards
    std::atomic<bool> freeze { false };
    std::atomic<bool> paused { false };

    VelmarPtr engineA, engineB; // null until a file is loaded

    FeedState feedA, feedB;
    std::atomic<juce::int64> rangeStart { 0 };
    std::atomic<juce::int64> rangeEnd { 0 }; // exclusive

    Wave wave;               // C channels x L samples at the device rate
    double sampleRate = 0.0; // the rate the wave and the engines run at
    // Brings a streamed wave's samples in ahead of forward reads; null for a wave held whole.
    std::unique_ptr<WaveSupply> supply;
    // Allocated once at their largest shape (C at most maxChannels, runs at most
    // maxFramesPerRun samples), so no block size can make them grow on the audio thread.
    juce::AudioBuffer<float> blockA; // offline output of engine A
    juce::AudioBuffer<float> blockB; // output of engine B, one channel per wave channel

    std::atomic<juce::int64> reportedPosition { 0 };
    std::atomic<TransportState> state { stopped };
    std::atomic<juce::uint32> transportChanges { 0 };

    std::atomic<bool> loop { false };

    // Counted on the rendering thread; others poll it.
    std::atomic<juce::uint32> loopWraps { 0 };
    std::atomic<float> pitchA { 0.0f }, pitchB { 0.0f }; // semitones
    std::atomic<float> fineA { 0.0f }, fineB { 0.0f };   // cents
    std::atomic<bool> varispeed { false };
    std::atomic<float> speedControl { 0.0f };                // -24 ... 24
    std::atomic<float> trainerSpeed { noTrainerSpeed };      // -24 ... 24, or none
    std::atomic<float> mixAmount { 0.0f };                   // 0 = only A, 1 = only B
    std::atomic<float> formantA { 0.0f }, formantB { 0.0f }; // semitones
    AtomicPartSettings partA, partB;
    std::atomic<bool> stereoImage { true };

    // One engine's part of a block: samples written, and whether its tail has run out.
    struct EngineRun
    {
        int count;
        bool drained;
    };

    void applyParameters();
    // The shift the engine of a configuration plays: its pitch, fine offset and varispeed, within
    // the engine's reach.
    float enginePitch (int configuration) const noexcept;
    void renderRealtimeRun (juce::AudioBuffer<float>& output);

    // Feeds one engine until it covers the output buffer (or its read reaches the range end),
    // then pulls into it. Real-time: must not allocate or lock.
    EngineRun runEngine (Velmar* engine, FeedState& feed, juce::AudioBuffer<float>& output);

    // Mixes blockB into `a` with the weight; returns the samples the block now holds: both
    // engines' when B has weight (the shorter one's gap silent), A's alone when it has none.
    int mix (juce::AudioBuffer<float>& a, int countA, int countB, float weight);

    // The transport after both engines ran: finishing once every engine that is heard has read
    // to the range end, stopped once all of them have played out their tails.
    void finishBlock (bool inputEndedForAll, bool drainedForAll);

    // Copies the wave frames one engine request needs into `scratch`; returns how many.
    // Sets rangeEnded when the play range ran out (never when looping).
    int gatherFrames (juce::int64 position, int framesWanted, bool backwards, bool steadyBackwards, bool looping,
                      bool& rangeEnded) noexcept;
    juce::int64 advance (juce::int64 position, int frames, bool backwards, bool looping) const noexcept;
    void pullInto (Velmar& engine, juce::AudioBuffer<float>& output, int count) noexcept;
    void endOfRange();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveToVelmar)
};
